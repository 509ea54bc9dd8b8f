/*
 * Answers the delivery tests' questions on Linux from a ScratchHome of its own, whose recorder log
 * supplies the launches and whose document folder supplies the contents.
 */
#include "tests/support/delivery_folder.h"

#include "tests/support/delivery.h"
#include "tests/support/linux/scratch_home.h"

#include <algorithm>

struct DeliveryFolder::Impl {
    ScratchHome home;
};

void DeliveryFolder::StartAfresh()
{
    // The new home is built, and the environment pointed at it, before the old one is removed.
    impl_ = std::make_unique<Impl>();
}

DeliveryFolder::DeliveryFolder() : impl_(std::make_unique<Impl>()) {}
DeliveryFolder::~DeliveryFolder() = default;

std::filesystem::path DeliveryFolder::Folder() const
{
    return impl_->home.Folder();
}

std::vector<std::string> DeliveryFolder::Contents() const
{
    return impl_->home.FolderContents();
}

std::vector<std::string> DeliveryFolder::Launches(std::size_t expected) const
{
    auto launches = impl_->home.Launches(expected);
    // Recorder processes may write in any order.
    std::ranges::sort(launches);
    return launches;
}

std::string DeliveryFolder::LaunchOf(const TDocumentEntry& entry) const
{
    return DocumentCatalog::PathOf(entry);
}

void DeliveryFolder::Edit(const std::filesystem::path& path, std::string_view text) const
{
    WriteText(path, text);
}
