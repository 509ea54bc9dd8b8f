#pragma once

#include "documents/delivery.h"
#include "documents/errors.h"
#include "tests/support/read_file.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the delivery tests of both builds ask of a delivery and of the files it leaves.

inline const TDocumentEntry& Entry(std::string_view button)
{
    return *DocumentCatalog::FindByButton(button);
}

inline std::filesystem::path PathOf(const TDocumentEntry& entry)
{
    return Utf8Path(DocumentCatalog::PathOf(entry));
}

namespace platform {
inline void PrintTo(const Status& status, std::ostream* out)
{
    *out << status.ToString();
}
} // namespace platform

// What the Exception that the delivery threw tells the user, and why it was thrown.
struct Refusal {
    std::string message;
    platform::Status cause;
    bool operator==(const Refusal&) const = default;
};

inline void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << '"' << refusal.message << "\" for " << refusal.cause.ToString();
}

inline std::optional<Refusal> DeliveryRefusal(const TDocumentEntry& entry)
{
    try {
        DeliverDocument(entry, nullptr);
    } catch (const Exception& error) {
        return Refusal{error.Message(), error.Cause()};
    }
    return std::nullopt;
}

// The message of the Exception that the delivery threw, or nothing.
inline std::optional<std::string> DeliveryError(const TDocumentEntry& entry)
{
    if (auto refusal = DeliveryRefusal(entry))
        return std::move(refusal->message);
    return std::nullopt;
}

// A refusal for a cause that the system gave as an error number.
inline platform::Status Because(platform::Step step, int error)
{
    return platform::Status::System(step, error);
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

// The document with the user's edit in its middle, the same size, so that only reading it
// through tells it apart.
inline std::string EditedInTheMiddle(std::string text)
{
    text.replace(text.size() / 2, 15, "the user's edit");
    return text;
}

// The files of the folder named, each by what it holds: the edit, the document, or how
// many other bytes.
inline std::string Summary(const std::filesystem::path& folder,
                           const std::vector<std::string>& names, const std::string& edit,
                           const std::string& carried)
{
    std::string summary;
    for (const std::string& name : names) {
        const std::string text = ReadText(folder / Utf8Path(name));
        summary += (summary.empty() ? "" : ", ") + name + ": " +
                   (text == edit      ? "edit"
                    : text == carried ? "document"
                                      : std::to_string(text.size()) + " other bytes");
    }
    return summary;
}

// Where a delivery of the file keeps one of its own files, relative to the document
// folder: in its own hidden folder, tagged, and marked when it is a new copy.
inline std::filesystem::path OwnFile(std::string_view fileName, std::string_view tag,
                                     bool newCopy = false)
{
    return Utf8Path(".tamblor/." + std::string(fileName) + ".tamblor-" + std::string(tag) +
                    (newCopy ? ".new" : ""));
}
