#pragma once

// A window's layout as the program carries it: a tree of named components, each with
// its class, its properties and the components placed on it.
//
// Why a text format of our own: the Linux build (Qt) and the Windows build (Win32)
// must build the same window from one description. Qt Designer's .ui files need Qt to
// load, and the Windows resource compiler's dialog templates cannot hold a page
// control, pictures or per-control fonts. This small format and its parser, plain C++
// with the standard library only, serve both: the main window's layout is read from it
// once (forms/form1_layout.h), and each platform maps that onto its own widgets.
//
// The text, UTF-8:
//
//     # a comment runs to the end of the line
//     TForm1 Form1 {                      a component: class, name, then its members
//         Caption = "Tamblor"             a property: name = value
//         Font.Style = []                 dotted names group related properties
//         BorderIcons = [biSystemMenu, biMinimize]
//         TButton Button1 { Left = 8 }    a component placed on its parent
//     }
//
// Values: an integer (-11), a string in double quotes (\" and \\ are its only escapes;
// it cannot span lines), a symbol (True, clBtnFace) or a set of symbols in brackets.
// The order of the components within their parent is kept.

#include "documents/errors.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace forms {

// A description that does not parse, or does not lay out the window it is read for. The
// message names the line at fault, and the error box shows it as any other error.
class FormDescriptionError : public Exception {
public:
    using Exception::Exception;
    FormDescriptionError(int line, const std::string& what)
        : Exception("Form description, line " + std::to_string(line) + ": " + what)
    {
    }
};

struct Symbol {
    std::string name;
    bool operator==(const Symbol&) const = default;
};
using SymbolSet = std::vector<std::string>;
using PropertyValue = std::variant<std::int64_t, std::string, Symbol, SymbolSet>;

struct Property {
    std::string name;
    PropertyValue value;
    int line;
};

class Component {
public:
    Component(std::string className, std::string name, int line);

    const std::string& ClassName() const noexcept { return className_; }
    const std::string& Name() const noexcept { return name_; }
    int Line() const noexcept { return line_; }
    const std::vector<Property>& Properties() const noexcept { return properties_; }
    // In the order in which the description lists them.
    const std::vector<Component>& Children() const noexcept { return children_; }

    bool Has(std::string_view property) const noexcept;
    // The line of the property, or the component's own when it has no such property.
    int LineOf(std::string_view property) const noexcept;
    // Each throws FormDescriptionError when the property is missing or of another kind.
    // Every integer a reader takes goes through this one range check, so that what it
    // then does with the value (a sign turned, a pixel count) is defined.
    int Integer(std::string_view property, int lowest = std::numeric_limits<int>::min(),
                int highest = std::numeric_limits<int>::max()) const;
    const std::string& Text(std::string_view property) const;
    const std::string& SymbolName(std::string_view property) const;
    const SymbolSet& Set(std::string_view property) const;
    // The symbols True and False.
    bool Boolean(std::string_view property) const;

    // Throws FormDescriptionError for this component, naming its line.
    [[noreturn]] void Reject(const std::string& what) const;
    // The same at the property's line, or at the component's when it has no such property.
    [[noreturn]] void Reject(std::string_view property, const std::string& what) const;
    // A loader accepts only the value it draws the way the form means it; any other
    // value of the symbol property is rejected.
    void Require(std::string_view property, std::string_view supported) const;

    // This component or the first one below it with the name, or nullptr.
    const Component* Find(std::string_view name) const noexcept;

    void Add(Property property);
    void Add(Component child);

private:
    const Property* PropertyNamed(std::string_view property) const noexcept;
    const Property& Get(std::string_view property) const;
    template <typename T> const T& Get(std::string_view property, const char* kind) const;

    std::string className_;
    std::string name_;
    int line_;
    std::vector<Property> properties_;
    std::vector<Component> children_;
};

// The one top-level component of the text. Throws FormDescriptionError, naming the
// line, on text that does not follow the format or names a property twice.
Component ParseFormDescription(std::string_view text);

} // namespace forms
