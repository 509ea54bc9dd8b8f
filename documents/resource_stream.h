#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// A read-only view of one carried document, open for the length of one delivery.
// It reads the executable's image directly and makes no copy.
class TResourceStream {
public:
    // Throws EResNotFound when the executable carries no such document.
    explicit TResourceStream(std::string_view resourceName);
    TResourceStream(const TResourceStream&) = delete;
    TResourceStream& operator=(const TResourceStream&) = delete;

    std::span<const std::byte> Bytes() const noexcept { return bytes_; }
    std::size_t Size() const noexcept { return bytes_.size(); }

private:
    std::span<const std::byte> bytes_;
};
