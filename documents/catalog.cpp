/*
 * Holds the document list compiled into the program and answers questions about it. A button's
 * name leads to an entry, and the entry to its place in the document folder and its full path.
 */
#include "documents/catalog.h"

#include "platform/document_folder.h"

#include <algorithm>
#include <array>

namespace {

using enum TDocumentFormat;

// The list is documents/catalog.txt; the build writes its entries out as C++.
constexpr std::array<TDocumentEntry, 18> kEntries{{
#include "documents/catalog_entries.inc"
}};

} // namespace

namespace DocumentCatalog {

std::span<const TDocumentEntry> All()
{
    return kEntries;
}

const TDocumentEntry* FindByButton(std::string_view button)
{
    // The first match wins; the pointer refers to the constant table and stays valid throughout.
    const auto found = std::ranges::find(kEntries, button, &TDocumentEntry::button);
    return found == kEntries.end() ? nullptr : &*found;
}

platform::FilePlace PlaceOf(const TDocumentEntry& entry)
{
    return {DocumentFolder(), std::string(entry.fileName)};
}

std::string PathOf(const TDocumentEntry& entry)
{
    return PlaceOf(entry).Path();
}

} // namespace DocumentCatalog

std::string DocumentFolder()
{
    return platform::DocumentFolder();
}
