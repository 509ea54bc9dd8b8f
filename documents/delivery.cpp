#include "documents/delivery.h"

#include "documents/earlier_copy.h"
#include "documents/errors.h"
#include "documents/resource_stream.h"
#include "platform/files.h"

#include <span>

namespace {

using Keeping = platform::FileReplacement::Keeping;

// Taken names are skipped; the bound only guards against a folder that reports every
// name as taken.
constexpr int kEarlierCopyNames = 1000;

// The file that the fresh copy has just taken the place of is kept under a name of its
// own when the user changed it, also by a save that came during this delivery. Should
// that fail, the file goes back in place and the delivery stops.
void KeepChangedCopy(platform::FileReplacement& file, const TDocumentEntry& entry,
                     const std::string& path, std::span<const std::byte> document)
{
    const auto same = file.ReplacedHolds(document);
    if (!same || *same)
        return;
    const auto modified = file.ReplacedModificationTime();
    for (int attempt = 1; modified && attempt <= kEarlierCopyNames; ++attempt) {
        const Keeping keeping =
            file.KeepReplacedAs(EarlierCopyName(entry.fileName, *modified, attempt));
        if (keeping == Keeping::kept)
            return;
        if (keeping == Keeping::failed)
            break;
    }
    file.Restore();
    throw EFCreateError(path);
}

} // namespace

void EnsureDocumentFolder()
{
    platform::CreateFolder(DocumentFolder());
}

std::string SaveDocument(const TDocumentEntry& entry)
{
    EnsureDocumentFolder();
    const TResourceStream stream(entry.resourceName);
    std::string path = DocumentCatalog::PathOf(entry);
    // The earlier copy stays as it was unless every byte of the new one was written.
    platform::FileReplacement file(path);
    if (!file.Open())
        throw EFCreateError(path);
    if (!file.Write(stream.Bytes()))
        throw EWriteError();
    if (!file.Commit())
        throw EFCreateError(path);
    KeepChangedCopy(file, entry, path, stream.Bytes());
    return path;
}

void DeliverDocument(const TDocumentEntry& entry, platform::OwnerWindow owner)
{
    platform::OpenWithDefaultApplication(SaveDocument(entry), owner);
}
