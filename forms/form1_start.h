#pragma once

#include "forms/dispatch.h"
#include "forms/form1_layout.h"
#include "platform/shell.h"

#include <functional>
#include <string_view>

namespace forms {

// The resource type under which the executable carries a form's description and its
// pictures: RCDATA in FindResource's notation on Windows, the resource tree's folder on
// Linux.
#ifdef _WIN32
inline constexpr std::string_view kFormResourceType = "#10";
#else
inline constexpr std::string_view kFormResourceType = TAMBLOR_FORM_RESOURCE_FOLDER;
#endif

// The description the executable carries under the name. Throws FormDescriptionError
// when it carries none.
std::string_view FormDescription(std::string_view resourceName);

// What TForm1 is made of on both builds, in the order it is made: its handlers, each
// delivering into the window that `owner` names once it is up, and its layout, read from
// the description the executable carries and checked against those handlers. The
// window is then built from both, and asks for the document folder.
struct Form1Design {
    Handlers handlers;
    FormLayout layout;
};
Form1Design DesignForm1(const std::function<platform::OwnerWindow()>& owner);

} // namespace forms
