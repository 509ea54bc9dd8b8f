#pragma once

#include "forms/dispatch.h"
#include "forms/stated_font.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The main window as its description lays it out, read and checked here once, so that
// each build only maps it onto widgets of its own and reads no property itself.
// Lengths are pixels at 96 pixels per inch; a component's place is within its parent's
// client area.
namespace forms {

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

// Every part resolved: a component's font is its parent's with its own Font.* on top.
struct Font {
    std::string name;
    int pixelHeight = 0; // the character height, Font.Height without its sign
    FontStyle style;
    auto operator<=>(const Font&) const = default;
};

// Something the executable carries beside the description, by the name the description
// gives it, and the line that gives it, for a build that cannot find it to name.
struct ResourceReference {
    std::string name;
    int line = 0;
};

struct BorderIcons {
    bool systemMenu = false, minimize = false, maximize = false;
    bool operator==(const BorderIcons&) const = default;
};

// The system colours a form may be painted in; Count, last, is how many there are.
enum class SystemColour { ButtonFace, Count };

// A build's own value for each system colour, from a table of one entry per colour in
// their order: a table of another size does not compile.
template <typename T, std::size_t size>
constexpr const T& ForSystemColour(const T (&table)[size], SystemColour colour)
{
    static_assert(size == std::size_t(SystemColour::Count), "one entry for each system colour");
    return table[std::size_t(colour)];
}

struct ButtonLayout {
    std::string name;
    std::string caption;
    Bounds bounds;
    Font font;
    std::string handler; // one of TForm1's, as OnClick names it
};

// The picture is shown stretched to fill the box exactly.
struct PictureLayout {
    std::string name;
    Bounds bounds;
    ResourceReference picture;
    std::string title; // what it shows, in words, for a screen reader to say
};

struct PageLayout {
    std::string name;
    std::string caption;
    Font font; // of the page's contents
    PictureLayout picture;
    std::vector<ButtonLayout> buttons; // in tab order
};

struct PageControlLayout {
    std::string name;
    Bounds bounds;
    Font font; // the tabs' captions are drawn in it
    std::vector<PageLayout> pages;
    std::size_t activePage = 0;
};

// A form with a single fixed border, which cannot be resized.
struct FormLayout {
    std::string name;
    std::string caption;
    int left = 0, top = 0; // the frame's place on the screen
    int clientWidth = 0, clientHeight = 0;
    BorderIcons borderIcons;
    SystemColour colour = SystemColour::ButtonFace;
    Font font;
    ResourceReference icon;
    PageControlLayout pageControl; // the only control on the form
};

inline constexpr std::string_view kForm1ClassName = "TForm1";
// TForm1's pictures all show the handbook's cover, and are named by its title.
inline constexpr std::string_view kCoverTitle =
    "Справочник бухгалтера. МСФО для малого и среднего бизнеса";
// The executable carries a form's description under its class's name in capitals.
inline constexpr std::string_view kForm1ResourceName = "TFORM1";

// Reads TForm1's description. Throws FormDescriptionError, naming the line of the
// property at fault, or of the component that lacks one or is out of its place, for
// text that does not parse, a property the component does not have, a value the
// window is not drawn with, and an OnClick that names none of `handlers`.
FormLayout ReadForm1Layout(std::string_view description, const Handlers& handlers);

} // namespace forms
