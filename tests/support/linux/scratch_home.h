#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A home of its own for each test, with a recorder registered as the desktop's default
// application for the documents' types, so that the real launcher can be watched.
inline const std::string kDeliverysOwnFolder = ".tamblor";

class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    std::filesystem::path Folder() const; // the document folder under this home
    std::filesystem::path Root() const { return root_; }

    // The paths the recorder was launched with, waiting a little for the ones expected.
    std::vector<std::string> Launches(std::size_t expected) const;
    // The names of the files in the document folder, sorted; what stands in the
    // delivery's own folder there as ".tamblor/<name>", the folder itself not at all.
    std::vector<std::string> FolderContents() const;

private:
    std::filesystem::path root_;
};
