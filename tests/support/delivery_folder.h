#pragma once

#include "documents/catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the delivery tests that both builds share stand on, made by each build its own
// way: the document folder, gone before each test, and a record of what the desktop was
// asked to open (on Linux a scratch home with a recorder as the default application, on
// Windows c:\Tamblor and a recorder registered in the Wine prefix).
class DeliveryFolder : public ::testing::Test {
protected:
    DeliveryFolder();
    ~DeliveryFolder() override;

    // Gone again with what it held, and the record forgotten, for one more case.
    void StartAfresh();
    std::filesystem::path Folder() const;
    // The names in the folder, sorted.
    std::vector<std::string> Contents() const;
    // What the desktop was asked to open, sorted, waiting a little for the ones expected.
    std::vector<std::string> Launches(std::size_t expected) const;
    // How the record shows a launch of the entry's document.
    std::string LaunchOf(const TDocumentEntry& entry) const;
    // Writes the text as the user would, in place of whatever the file held.
    void Edit(const std::filesystem::path& path, std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
