#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// The program's own error hierarchy: every failure that reaches the user is one
// of these, and the error box shows Message() as it stands.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    // Fills the single %s of a message pattern.
    static std::string Format(std::string_view pattern, std::string_view argument);

private:
    std::string message_;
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
    explicit EFCreateError(std::string_view path) : Exception(Format("Cannot create file %s", path))
    {
    }
};

class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// The document was delivered, but the desktop's launcher could not be started.
class EFOpenError : public Exception {
public:
    EFOpenError(std::string_view path, std::string_view cause)
        : Exception(Format("Cannot open file %s", path) + "\n" + std::string(cause))
    {
    }
};
