/*
 * Builds a throwaway home in the temporary directory and points HOME and the XDG variables of the
 * whole process at it, so that a desktop launch made afterwards finds the recorder script as the
 * default application. The script writes a log under the same root, which Launches polls. The
 * variables stay set when the home is removed, so the home built last is the one in effect.
 */
#include "tests/support/linux/scratch_home.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <algorithm>

namespace {

// Every type that the desktop's type detection may give our documents.
constexpr const char* kDocumentTypes[] = {
    "application/msword",
    "application/vnd.ms-excel",
    "application/vnd.ms-office",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/x-ole-storage",
    "application/CDFV2",
    "application/zip",
    "application/octet-stream",
};

// A file of the home's set-up, with the folders it lies in.
void Install(const std::filesystem::path& path, std::string_view text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

ScratchHome::ScratchHome()
{
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "tamblor-home-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // Tests that drop to an unprivileged user still have to reach the folder.
    std::filesystem::permissions(root_, std::filesystem::perms(0755));

    const auto recorder = root_ / "recorder";
    // Each launch appends its first argument to the log as one line, which Launches reads back as
    // one entry.
    Install(recorder,
            "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (root_ / "launches").string() + "'\n");
    // A file made by ofstream is not executable, and the Exec line runs the script directly.
    std::filesystem::permissions(recorder, std::filesystem::perms(0755));
    Install(root_ / "data/applications/recorder.desktop",
            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() +
                " %f\n");
    std::string defaults = "[Default Applications]\n";
    for (const char* type : kDocumentTypes)
        defaults += std::string(type) + "=recorder.desktop\n";
    Install(root_ / "config/mimeapps.list", defaults);

    const auto runtime = root_ / "runtime";
    std::filesystem::create_directory(runtime);
    // The XDG rules want the runtime directory open to its owner alone.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
}

ScratchHome::~ScratchHome()
{
    // With an error code given, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path ScratchHome::Folder() const
{
    return root_ / "Tamblor";
}

std::vector<std::string> ScratchHome::Launches(std::size_t expected) const
{
    std::vector<std::string> launches;
    // The recorder is another process and may write late, so the log is read afresh about every 50
    // ms until it holds enough lines or 20 seconds pass. With 0 expected, the first reading is
    // returned at once; lines beyond the number expected are returned too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        launches.clear();
        std::ifstream log(root_ / "launches");
        for (std::string line; std::getline(log, line);)
            launches.push_back(line);
        if (launches.size() >= expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return launches;
}

std::vector<std::string> ScratchHome::FolderContents() const
{
    std::vector<std::string> names;
    if (std::filesystem::is_directory(Folder()))
        for (const auto& item : std::filesystem::directory_iterator(Folder())) {
            // A plain file that bears the folder's name is listed like any other. A file "a"
            // inside the real folder becomes ".tamblor/a"; the listing goes no deeper.
            if (item.path().filename() != kDeliverysOwnFolder || !item.is_directory()) {
                names.push_back(item.path().filename().string());
                continue;
            }
            for (const auto& own : std::filesystem::directory_iterator(item.path()))
                names.push_back(kDeliverysOwnFolder + ('/' + own.path().filename().string()));
        }
    // Directory iteration has no set order.
    std::ranges::sort(names);
    return names;
}
