/*
 * Finds the form's text in the executable and reads it against the handlers, which must be made
 * first because each OnClick is looked up among them.
 */
#include "forms/form1_start.h"

#include "forms/form1_handlers.h"
#include "platform/resources.h"

#include <string>

namespace forms {

std::string_view FormDescription(std::string_view resourceName)
{
    const auto text = platform::FindEmbeddedResource(kFormResourceType, resourceName);
    if (!text)
        throw FormDescriptionError("The executable carries no form description " +
                                   std::string(resourceName));
    // A view of the resource's own bytes; its length, not a terminating zero, marks the end of the
    // text.
    return {reinterpret_cast<const char*>(text->data()), text->size()};
}

Form1Design DesignForm1(const std::function<platform::OwnerWindow()>& owner)
{
    Form1Design design{Form1Handlers(owner), {}};
    design.layout = ReadForm1Layout(FormDescription(kForm1ResourceName), design.handlers);
    return design;
}

} // namespace forms
