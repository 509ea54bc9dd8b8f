/*
 * Reads the Font.* properties of a component into a StatedFont, leaving unset each part the
 * component does not mention. Values are checked before they are stored.
 */
#include "forms/stated_font.h"

#include <algorithm>
#include <limits>

namespace forms {

StatedFont FontStatedBy(const Component& component)
{
    StatedFont font;
    if (component.Has("Font.Name"))
        font.name = component.Text("Font.Name");
    if (component.Has("Font.Height")) {
        // Down to the negative of the largest int, whose sign can be turned.
        const int height = component.Integer("Font.Height", -std::numeric_limits<int>::max());
        // Zero and positive heights are refused; -11 passes and is stored as 11 pixels.
        if (height >= 0)
            component.Reject("Font.Height", component.Name() +
                                                ": Font.Height must be a character "
                                                "height, given as a negative number");
        font.pixelHeight = -height;
    }
    if (component.Has("Font.Style")) {
        const SymbolSet& style = component.Set("Font.Style");
        for (const std::string& symbol : style)
            if (symbol != "fsBold" && symbol != "fsItalic" && symbol != "fsUnderline" &&
                symbol != "fsStrikeOut")
                component.Reject("Font.Style", component.Name() + ": unknown font style " + symbol);
        const auto has = [&](const char* symbol) { return std::ranges::count(style, symbol) > 0; };
        // A stated but empty set still yields a FontStyle, with all four flags false. That differs
        // from no Font.Style at all, as it overrides a bold parent.
        font.style =
            FontStyle{has("fsBold"), has("fsItalic"), has("fsUnderline"), has("fsStrikeOut")};
    }
    return font;
}

} // namespace forms
