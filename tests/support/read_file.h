#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

// Paths from UTF-8 text, so that Cyrillic names survive on every platform.
inline std::filesystem::path Utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::vector<std::byte> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return std::byte(c); });
    return bytes;
}

// The documents as they stand in the source tree, for comparison with what is carried.
inline std::filesystem::path CarriedDocumentPath(std::string_view fileName)
{
    return Utf8Path(TAMBLOR_DOCUMENTS_DIR) / Utf8Path(fileName);
}
