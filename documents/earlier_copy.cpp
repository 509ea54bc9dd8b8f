#include "documents/earlier_copy.h"

#include <array>
#include <cstdio>

std::string EarlierCopyName(std::string_view fileName, const std::tm& modified, int attempt)
{
    const auto dot = fileName.rfind('.');
    const std::string_view stem = fileName.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : fileName.substr(dot);

    // Dots, not colons, between the hours: a colon is not allowed in a Windows file name.
    std::array<char, 32> stamp{};
    const std::size_t stampLength =
        std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d %H.%M.%S", &modified);

    std::string name(stem);
    name += " (прежняя копия от ";
    name.append(stamp.data(), stampLength);
    if (attempt > 1)
        name += ", " + std::to_string(attempt);
    name += ')';
    name += extension;
    return name;
}
