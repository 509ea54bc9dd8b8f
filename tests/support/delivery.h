#pragma once

#include "documents/delivery.h"
#include "documents/errors.h"
#include "tests/support/read_file.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

// What the delivery tests of both builds ask of a delivery and of the files it leaves.

inline const TDocumentEntry& Entry(std::string_view button)
{
    return *DocumentCatalog::FindByButton(button);
}

inline std::filesystem::path PathOf(const TDocumentEntry& entry)
{
    return Utf8Path(DocumentCatalog::PathOf(entry));
}

// The message of the Exception that the delivery threw, or nothing.
inline std::optional<std::string> DeliveryError(const TDocumentEntry& entry)
{
    try {
        DeliverDocument(entry, nullptr);
    } catch (const Exception& error) {
        return error.Message();
    }
    return std::nullopt;
}

// The message of a delivery refused the file at `path`, or the entry's file.
inline std::string CannotCreate(std::string_view path)
{
    return "Cannot create file " + std::string(path);
}
inline std::string CannotCreate(const TDocumentEntry& entry)
{
    return CannotCreate(DocumentCatalog::PathOf(entry));
}

inline std::string ReadText(const std::filesystem::path& path)
{
    const auto bytes = ReadFile(path);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes the text in place of whatever the file held.
inline void WriteText(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));
}

// The name a delivery of the file begun `minutesAgo` gives its temporary beside it.
inline std::string TemporaryName(std::string_view fileName, int minutesAgo, std::string_view tag)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%08llx-",
                  static_cast<unsigned long long>(std::time(nullptr) - minutesAgo * 60));
    return '.' + std::string(fileName) + ".tamblor-" + stamp + std::string(tag);
}
