#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bytes of one resource of the running executable, as its image holds them:
// no copy is made, and the view stays valid for the life of the process.
// Empty when the executable carries no such resource.
[[nodiscard]] std::optional<std::span<const std::byte>> FindEmbeddedResource(std::string_view type,
                                                                             std::string_view name);

// The names of every resource the executable carries under the type, sorted.
std::vector<std::string> EmbeddedResourceNames(std::string_view type);

} // namespace platform
