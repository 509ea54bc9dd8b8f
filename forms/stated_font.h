#pragma once

#include "forms/form_description.h"

#include <optional>
#include <string>

namespace forms {

struct FontStyle {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    auto operator<=>(const FontStyle&) const = default;
};

// What a component's Font.* properties state. Each part is empty where the component
// leaves it to its parent's font, so each build can lay it over its own inheritance.
struct StatedFont {
    std::optional<std::string> name;
    std::optional<int> pixelHeight; // Font.Height is negative for a character height
    std::optional<FontStyle> style;

    bool Empty() const { return !name && !pixelHeight && !style; }
};

// Throws FormDescriptionError for a height that is not a character height or an
// unknown style.
StatedFont FontStatedBy(const Component& component);

} // namespace forms
