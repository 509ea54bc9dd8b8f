#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace platform {

// The step of a file's replacement at which it stopped.
enum class Step : std::uint8_t {
    None,
    OpenFolder, // the document folder, by its path
    CheckFile,  // what stands at the name: its kind, whether it is held, whether it may be written
    CreateCopy, // the new copy beside it, and the folder of the replacements' own
    Write,      // the write request failed
    WriteCutShort, // the system wrote fewer bytes than asked and gave no error
    Flush,
    Replace, // putting the new copy in its place
    SyncFolder,
    KeepReplaced, // keeping the file it replaced under a name the user sees
};

// Whether a step failed, and if so which one, with the error the failing call gave,
// read before any other call could change it.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Step step, std::error_code error) noexcept : step_(step), error_(error) {}
    // An error number of the system: errno, or GetLastError() on Windows.
    static Status System(Step step, int error) noexcept
    {
        return {step, std::error_code(error, std::system_category())};
    }

    [[nodiscard]] bool Ok() const noexcept { return step_ == Step::None; }
    explicit operator bool() const noexcept { return Ok(); }
    [[nodiscard]] Step FailedStep() const noexcept { return step_; }
    [[nodiscard]] const std::error_code& Error() const noexcept { return error_; }
    bool operator==(const Status&) const = default;

    // For a debug log and a test's failure message, such as "CheckFile: Permission denied (13)".
    [[nodiscard]] std::string ToString() const
    {
        std::string text = StepName(step_);
        if (error_)
            text += ": " + error_.message() + " (" + std::to_string(error_.value()) + ")";
        return text;
    }

private:
    static const char* StepName(Step step) noexcept
    {
        switch (step) {
        case Step::None:
            return "OK";
        case Step::OpenFolder:
            return "OpenFolder";
        case Step::CheckFile:
            return "CheckFile";
        case Step::CreateCopy:
            return "CreateCopy";
        case Step::Write:
            return "Write";
        case Step::WriteCutShort:
            return "WriteCutShort";
        case Step::Flush:
            return "Flush";
        case Step::Replace:
            return "Replace";
        case Step::SyncFolder:
            return "SyncFolder";
        case Step::KeepReplaced:
            return "KeepReplaced";
        }
        return "?";
    }

    Step step_ = Step::None;
    std::error_code error_;
};

} // namespace platform
