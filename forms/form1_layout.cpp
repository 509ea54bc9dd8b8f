/*
 * Turns the component tree of a parsed description into plain layout structs, checking it on the
 * way down. ReadForm1Layout has the text parsed, then the form, its page control, the pages and
 * their pictures and buttons are read in turn, each level handing the next the font resolved so
 * far and the handlers. Whatever breaks a rule throws at once, so a layout that is returned is
 * complete. Its strings are copies, so it needs neither the text nor the tree afterwards.
 */
#include "forms/form1_layout.h"

#include "forms/form_description.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>

namespace forms {
namespace {

using Names = std::initializer_list<std::string_view>;

// Each property a component states is one that its class has and the window draws.
void CheckProperties(const Component& component, Names known)
{
    // Names are compared whole and exactly, so a dotted name such as Font.Name has to be listed
    // itself. A misspelt property stops the reading here instead of being silently ignored.
    for (const Property& property : component.Properties())
        if (std::ranges::find(known, property.name) == known.end())
            component.Reject(property.name, component.Name() + "." + property.name +
                                                " is not a property of a " + component.ClassName());
}

void CheckClass(const Component& component, std::string_view className, const char* place)
{
    if (component.ClassName() != className)
        component.Reject(place);
}

[[noreturn]] void Missing(const Component& component, std::string_view what)
{
    throw FormDescriptionError(component.Line(), component.Name() + " has no " + std::string(what));
}

// Checks presence only; the kind of the value is checked when it is read.
void Need(const Component& component, std::string_view property)
{
    if (!component.Has(property))
        Missing(component, property);
}

// A length is never negative, so that where a window or a control ends is within an int
// from where it starts on any screen.
Bounds BoundsOf(const Component& placed)
{
    // Left and Top may be any int, so a negative place is accepted. Width and Height may be 0, but
    // -1 is rejected at its own line.
    return {placed.Integer("Left"), placed.Integer("Top"), placed.Integer("Width", 0),
            placed.Integer("Height", 0)};
}

ResourceReference ReferenceOf(const Component& component, std::string_view property)
{
    return {component.Text(property), component.LineOf(property)};
}

Font FontOf(const Component& component, const Font& parent)
{
    // Starts from a copy of the parent's font and replaces only the stated parts: under a parent
    // of height 11, a button that states just Font.Style keeps the parent's name and the 11.
    Font font = parent;
    const StatedFont stated = FontStatedBy(component);
    if (stated.name)
        font.name = *stated.name;
    if (stated.pixelHeight)
        font.pixelHeight = *stated.pixelHeight;
    if (stated.style)
        font.style = *stated.style;
    return font;
}

BorderIcons BorderIconsOf(const Component& form)
{
    BorderIcons icons;
    // The map points at the flags of the local `icons`, so writing through it fills the result. An
    // icon listed twice sets the same flag again, and an unlisted one stays false.
    const std::map<std::string_view, bool*> known{{"biSystemMenu", &icons.systemMenu},
                                                  {"biMinimize", &icons.minimize},
                                                  {"biMaximize", &icons.maximize}};
    for (const std::string& icon : form.Set("BorderIcons")) {
        const auto found = known.find(icon);
        // biHelp is not in the map, so this test must come before the general one, which would
        // otherwise call it unknown.
        if (icon == "biHelp")
            form.Reject("BorderIcons", form.Name() + ": the help button is not supported");
        if (found == known.end())
            form.Reject("BorderIcons", form.Name() + ": unknown border icon " + icon);
        *found->second = true;
    }
    return icons;
}

PictureLayout ReadPicture(const Component& image)
{
    CheckProperties(image, {"Left", "Top", "Width", "Height", "Picture", "Stretch"});
    // Stretch has to be stated: Boolean throws when it is missing, and False is rejected here.
    if (!image.Boolean("Stretch"))
        image.Reject("Stretch", image.Name() + ": a picture is only shown stretched");
    return {image.Name(), BoundsOf(image), ReferenceOf(image, "Picture"), std::string(kCoverTitle)};
}

ButtonLayout ReadButton(const Component& button, const Font& pageFont, const Handlers& handlers)
{
    CheckProperties(button, {"Caption", "Left", "Top", "Width", "Height", "Font.Name",
                             "Font.Height", "Font.Style", "TabOrder", "OnClick"});
    // Looking the handler up now makes a wrong OnClick fail while the description is read, not
    // when the button is clicked.
    const std::string& handler = button.SymbolName("OnClick");
    if (!handlers.contains(handler))
        button.Reject("OnClick", button.Name() + ": " + std::string(kForm1ClassName) +
                                     " has no handler " + handler);
    return {button.Name(), button.Text("Caption"), BoundsOf(button), FontOf(button, pageFont),
            handler};
}

// The buttons in their tab order, which no two of them share.
std::vector<ButtonLayout> ReadButtons(const std::vector<const Component*>& buttons,
                                      const Font& pageFont, const Handlers& handlers)
{
    // The map sorts by TabOrder and also exposes duplicates, since emplace leaves the first holder
    // in place and returns it for the message. Gaps are allowed: buttons stating 5, 0 and 2 come
    // out as 0, 2, 5.
    std::map<int, const Component*> byTabOrder;
    for (const Component* button : buttons) {
        const int tabOrder = button->Integer("TabOrder");
        const auto [taken, added] = byTabOrder.emplace(tabOrder, button);
        if (!added)
            button->Reject("TabOrder", button->Name() + ": TabOrder " + std::to_string(tabOrder) +
                                           " is " + taken->second->Name() + "'s already");
    }
    std::vector<ButtonLayout> ordered;
    ordered.reserve(byTabOrder.size());
    // The buttons' other properties are read in tab order, so of two faulty buttons the one with
    // the lower TabOrder is reported, wherever it stands in the text.
    for (const auto& [tabOrder, button] : byTabOrder)
        ordered.push_back(ReadButton(*button, pageFont, handlers));
    return ordered;
}

PageLayout ReadPage(const Component& sheet, const Font& pageControlFont, const Handlers& handlers)
{
    CheckClass(sheet, "TTabSheet", "a page control holds TTabSheets only");
    CheckProperties(sheet, {"Caption", "Font.Name", "Font.Height", "Font.Style"});
    PageLayout page{sheet.Name(), sheet.Text("Caption"), FontOf(sheet, pageControlFont), {}, {}};
    const Component* image = nullptr;
    std::vector<const Component*> buttons;
    for (const Component& child : sheet.Children()) {
        // A second TImage fails this test because `image` is already set, and so ends in the
        // rejection below with the unknown classes.
        if (child.ClassName() == "TImage" && image == nullptr)
            image = &child;
        else if (child.ClassName() == "TButton")
            buttons.push_back(&child);
        else
            child.Reject("a page holds one TImage and TButtons only");
    }
    // The picture is required, while a page without buttons is accepted.
    if (image == nullptr)
        Missing(sheet, "TImage");
    page.picture = ReadPicture(*image);
    page.buttons = ReadButtons(buttons, page.font, handlers);
    return page;
}

// Being the form's only control, the page control has nothing to order its TabOrder by.
PageControlLayout ReadPageControl(const Component& pageControl, const Font& formFont,
                                  const Handlers& handlers)
{
    CheckClass(pageControl, "TPageControl", "a form holds a TPageControl only");
    CheckProperties(pageControl, {"Left", "Top", "Width", "Height", "ActivePage", "Font.Name",
                                  "Font.Height", "Font.Style", "TabOrder"});
    // The value is dropped; reading it only makes sure that a stated TabOrder is an integer within
    // int.
    if (pageControl.Has("TabOrder"))
        pageControl.Integer("TabOrder");
    PageControlLayout layout{
        pageControl.Name(), BoundsOf(pageControl), FontOf(pageControl, formFont), {}, 0};
    for (const Component& sheet : pageControl.Children())
        layout.pages.push_back(ReadPage(sheet, layout.font, handlers));
    // ActivePage is resolved after the pages are read because it is searched for among their
    // names. The second page gives index 1. A page control without pages always fails here, so
    // activePage is a valid index in every layout returned.
    const std::string& active = pageControl.SymbolName("ActivePage");
    const auto found = std::ranges::find(layout.pages, active, &PageLayout::name);
    if (found == layout.pages.end())
        pageControl.Reject("ActivePage",
                           pageControl.Name() + ": ActivePage names no page of it: " + active);
    layout.activePage = std::size_t(found - layout.pages.begin());
    return layout;
}

FormLayout ReadForm(const Component& form, const Handlers& handlers)
{
    if (form.ClassName() != kForm1ClassName)
        form.Reject("describes a " + form.ClassName() + ", not a " + std::string(kForm1ClassName));
    CheckProperties(form,
                    {"Caption", "Left", "Top", "ClientWidth", "ClientHeight", "BorderStyle",
                     "BorderIcons", "Color", "Font.Name", "Font.Height", "Font.Style", "Icon"});
    form.Require("BorderStyle", "bsSingle");
    form.Require("Color", "clBtnFace");
    // The form has no parent to inherit from: without these two checks a missing name or height
    // would leave the empty name and the height 0 of Font{}. Font.Style may be left out and keeps
    // its default.
    Need(form, "Font.Name");
    Need(form, "Font.Height");
    // This check also makes the later call to front() valid, which needs at least one child.
    if (form.Children().size() != 1)
        form.Reject("a form holds one TPageControl");
    // The page control starts out empty and is filled in below, because reading it needs the
    // form's font, resolved here. ButtonFace can be fixed since Require has already turned down
    // any other Color.
    FormLayout layout{form.Name(),
                      form.Text("Caption"),
                      form.Integer("Left"),
                      form.Integer("Top"),
                      form.Integer("ClientWidth", 0),
                      form.Integer("ClientHeight", 0),
                      BorderIconsOf(form),
                      SystemColour::ButtonFace,
                      FontOf(form, Font{}),
                      ReferenceOf(form, "Icon"),
                      {}};
    layout.pageControl = ReadPageControl(form.Children().front(), layout.font, handlers);
    return layout;
}

} // namespace

FormLayout ReadForm1Layout(std::string_view description, const Handlers& handlers)
{
    // The parsed tree is a temporary that lives until ReadForm returns, so the references and
    // pointers the readers take into it stay valid throughout.
    return ReadForm(ParseFormDescription(description), handlers);
}

} // namespace forms
