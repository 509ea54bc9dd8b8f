#include "documents/delivery.h"

#include "documents/earlier_copy.h"
#include "documents/errors.h"
#include "documents/resource_stream.h"
#include "platform/end_requests.h"
#include "platform/files.h"

#include <span>
#include <system_error>

namespace {

using platform::Status;
using Document = std::span<const std::byte>;

// Taken names are skipped; the bound only guards against a folder that reports every
// name as taken.
constexpr int kEarlierCopyNames = 1000;

Status KeepAsEarlierCopy(platform::SetAsideFile& file, const TDocumentEntry& entry)
{
    const auto modified = file.ModificationTime();
    // Without its time there is no name to keep it under, and no system error to tell.
    Status kept(platform::Step::KeepReplaced, {});
    for (int attempt = 1; modified && attempt <= kEarlierCopyNames; ++attempt) {
        kept = file.KeepAs(EarlierCopyName(entry.fileName, *modified, attempt));
        if (kept.Error() != std::errc::file_exists)
            return kept;
    }
    return kept;
}

// A file set aside goes only when it is a new copy that never went in, or provably holds
// the whole document and nothing else, or stands in sight under another name as well;
// anything else is the user's, also an empty file or the first part of the document,
// which is what a save in place that came during a delivery holds while it writes, and
// is kept under a name the user sees, where the rest of that save goes too. Fails when
// it could not be kept.
Status Settle(platform::SetAsideFile& file, const TDocumentEntry& entry, Document document)
{
    if (file.IsNewCopy() || file.Holds(document) || file.AlsoStandsInSight()) {
        file.Drop();
        return {};
    }
    return KeepAsEarlierCopy(file, entry);
}

// Should keeping the replaced file fail, it goes back in place and the delivery stops;
// should that fail too, keeping it is tried once more, so that it is left under a hidden
// name only when the file system refuses every step.
void SettleReplaced(platform::FileReplacement& file, const TDocumentEntry& entry, Document document,
                    const Status& committed, const std::string& path)
{
    platform::SetAsideFile* replaced = file.Replaced();
    if (const Status settled = replaced ? Settle(*replaced, entry, document) : Status(); !settled) {
        if (committed && !file.Restore() && file.Replaced())
            (void)KeepAsEarlierCopy(*file.Replaced(), entry);
        throw EFCreateError(path, committed ? settled : committed);
    }
    if (!committed)
        throw EFCreateError(path, committed);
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
    const Document document = stream.Bytes();
    const platform::FilePlace place = DocumentCatalog::PlaceOf(entry);
    std::string path = place.Path();
    const platform::EndRequestsHeld endRequestsHeld;
    // The earlier copy stays as it was unless every byte of the new one was written.
    platform::FileReplacement file(place);
    const Status opened = file.Open();
    // One that cannot be kept now stays hidden for the next delivery to try again.
    for (platform::SetAsideFile& leftover : file.Leftovers())
        (void)Settle(leftover, entry, document);
    if (!opened)
        throw EFCreateError(path, opened);
    if (const Status written = file.Write(document); !written)
        throw EWriteError(written);
    SettleReplaced(file, entry, document, file.Commit(), path);
    return path;
}

void DeliverDocument(const TDocumentEntry& entry, platform::OwnerWindow owner)
{
    const std::string path = SaveDocument(entry);
    if (const std::string cause = platform::OpenWithDefaultApplication(path, owner); !cause.empty())
        throw EFOpenError(path, cause);
}
