#pragma once

#include "platform/status.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// The program's own error hierarchy: every failure that reaches the user is one
// of these, and the error box shows Message() as it stands. What the system answered
// travels with it as Cause(), which the user is not shown.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, platform::Status cause = {})
        : message_(std::move(message)), cause_(cause)
    {
    }
    const std::string& Message() const noexcept { return message_; }
    const platform::Status& Cause() const noexcept { return cause_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    // Fills the single %s of a message pattern.
    static std::string Format(std::string_view pattern, std::string_view argument);

private:
    std::string message_;
    platform::Status cause_;
};

class EResNotFound : public Exception {
public:
    explicit EResNotFound(std::string_view resourceName)
        : Exception(Format("Resource %s not found", resourceName))
    {
    }
};

class EFCreateError : public Exception {
public:
    EFCreateError(std::string_view path, platform::Status cause)
        : Exception(Format("Cannot create file %s", path), cause)
    {
    }
};

class EWriteError : public Exception {
public:
    explicit EWriteError(platform::Status cause) : Exception("Stream write error", cause) {}
};

// The document was delivered, but the desktop's launcher could not be started.
class EFOpenError : public Exception {
public:
    EFOpenError(std::string_view path, std::string_view cause)
        : Exception(Format("Cannot open file %s", path) + "\n" + std::string(cause))
    {
    }
};
