#pragma once

#include "documents/delivery.h"
#include "documents/errors.h"
#include "tests/support/read_file.h"

#include <filesystem>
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

inline std::string ReadText(const std::filesystem::path& path)
{
    const auto bytes = ReadFile(path);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Where a delivery of the file keeps one of its own files, relative to the document
// folder: in its own hidden folder, tagged, and marked when it is a new copy.
inline std::filesystem::path OwnFile(std::string_view fileName, std::string_view tag,
                                     bool newCopy = false)
{
    return Utf8Path(".tamblor/." + std::string(fileName) + ".tamblor-" + std::string(tag) +
                    (newCopy ? ".new" : ""));
}
