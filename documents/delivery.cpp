#include "documents/delivery.h"

#include "documents/earlier_copy.h"
#include "documents/errors.h"
#include "documents/resource_stream.h"
#include "platform/files.h"

#include <optional>
#include <span>
#include <string>

namespace {

// A copy the user changed is kept under a name of its own rather than lost to the
// fresh copy. Returns the kept copy's path, or nothing when there was nothing to keep.
std::optional<std::string> KeepChangedCopy(const TDocumentEntry& entry, const std::string& path,
                                           std::span<const std::byte> document)
{
    const auto same = platform::FileHoldsBytes(path, document);
    if (!same || *same)
        return std::nullopt;
    const auto modified = platform::LocalModificationTime(path);
    if (!modified)
        throw EFCreateError(path);
    const std::string folder = path.substr(0, path.size() - entry.fileName.size());
    // Taken names are skipped; the bound only guards against a folder that refuses every name.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string copyPath = folder + EarlierCopyName(entry.fileName, *modified, attempt);
        if (platform::KeepCopy(path, copyPath))
            return copyPath;
    }
    throw EFCreateError(path);
}

// The earlier copy stays as it was unless every byte of the new one was written.
void SaveDocument(const TDocumentEntry& entry, const std::string& path,
                  std::span<const std::byte> document)
{
    platform::FileReplacement file(path);
    if (!file.Open())
        throw EFCreateError(path);
    if (!file.Write(document))
        throw EWriteError();
    const auto keptCopy = KeepChangedCopy(entry, path, document);
    if (!file.Commit()) {
        if (keptCopy)
            platform::RemoveFile(*keptCopy);
        throw EFCreateError(path);
    }
}

} // namespace

void EnsureDocumentFolder()
{
    platform::CreateFolder(DocumentFolder());
}

void DeliverDocument(const TDocumentEntry& entry, platform::OwnerWindow owner)
{
    EnsureDocumentFolder();
    const TResourceStream stream(entry.resourceName);
    const std::string path = DocumentCatalog::PathOf(entry);
    SaveDocument(entry, path, stream.Bytes());
    platform::OpenWithDefaultApplication(path, owner);
}
