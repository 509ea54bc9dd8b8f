#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A structure the readers cannot accept: the test fails with what is wrong.
[[noreturn]] inline void Defect(const std::string& what)
{
    throw std::runtime_error(what);
}

// Fields of the file formats the tests read, bounds-checked so that a damaged file fails the
// test with a message instead of being read past its end.
inline std::span<const std::byte> FieldBytes(std::span<const std::byte> bytes, std::size_t offset,
                                             std::size_t width)
{
    if (offset > bytes.size() || width > bytes.size() - offset)
        Defect("a field at offset " + std::to_string(offset) + " lies beyond the end of the data");
    return bytes.subspan(offset, width);
}

inline std::uint64_t LittleEndian(std::span<const std::byte> bytes, std::size_t offset,
                                  std::size_t width)
{
    std::uint64_t value = 0;
    const auto field = FieldBytes(bytes, offset, width);
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | std::to_integer<std::uint64_t>(field[i]);
    return value;
}

inline std::uint64_t BigEndian(std::span<const std::byte> bytes, std::size_t offset,
                               std::size_t width)
{
    std::uint64_t value = 0;
    for (const std::byte b : FieldBytes(bytes, offset, width))
        value = (value << 8) | std::to_integer<std::uint64_t>(b);
    return value;
}

inline std::uint16_t U16(std::span<const std::byte> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(LittleEndian(bytes, offset, 2));
}

inline std::uint32_t U32(std::span<const std::byte> bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(LittleEndian(bytes, offset, 4));
}
