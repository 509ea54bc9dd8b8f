#pragma once

#include "platform/file_place.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Told by the extension alone: the program never looks inside a document.
enum class TDocumentFormat { dfWordBinary, dfExcelBinary, dfWordOpenXml };

// One carried document. Names are UTF-8; each platform converts them at its own edge.
struct TDocumentEntry {
    std::string_view button;
    std::string_view resourceName;
    std::string_view fileName;
    TDocumentFormat format;
    std::size_t size;
};

// The named resource type under which the executable carries the documents.
inline constexpr std::string_view kDocumentResourceType = "FILE";

namespace DocumentCatalog {

// All 18 entries, in the order of their resource names.
std::span<const TDocumentEntry> All();

// The entry that the named button delivers, or nullptr for a name that is no document button.
const TDocumentEntry* FindByButton(std::string_view button);

// Where an entry is delivered to: the document folder and the entry's file name.
platform::FilePlace PlaceOf(const TDocumentEntry& entry);
// Its full path, which creating and opening the file both use, and messages show; only
// the file name when there is no document folder.
std::string PathOf(const TDocumentEntry& entry);

} // namespace DocumentCatalog

// The only folder the program writes to; empty when the user has no home to hold it.
std::string DocumentFolder();
