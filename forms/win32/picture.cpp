#include "forms/win32/picture.h"

#include "forms/win32/handles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Sizes in 64 bits: a row of a picture two gigapixels wide is no wrap-around on 32-bit.
std::uint64_t PixelBytes(const BITMAPINFOHEADER& header)
{
    const std::uint64_t rowBytes = (std::uint64_t(header.biWidth) * 3 + 3) & ~std::uint64_t(3);
    return rowBytes * std::uint64_t(std::llabs(header.biHeight));
}

// The header, when it is one of a 24-bit picture whose rows all lie in it after the
// header: a header that says it is shorter than the one read, or longer than the
// picture, is no such picture.
std::optional<BITMAPINFOHEADER> Whole24BitHeader(std::span<const std::byte> picture)
{
    BITMAPINFOHEADER header{};
    if (picture.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, picture.data(), sizeof header);
    if (header.biSize < sizeof header || header.biSize > picture.size() || header.biPlanes != 1 ||
        header.biBitCount != 24 || header.biCompression != BI_RGB || header.biClrUsed != 0 ||
        header.biWidth <= 0 || header.biHeight == 0 ||
        PixelBytes(header) > picture.size() - header.biSize)
        return std::nullopt;
    return header;
}

} // namespace

bool IsWhole24BitPicture(std::span<const std::byte> picture)
{
    return Whole24BitHeader(picture).has_value();
}

HBITMAP StretchedBitmap(std::span<const std::byte> picture, int width, int height)
{
    const std::optional<BITMAPINFOHEADER> header = Whole24BitHeader(picture);
    if (!header)
        return nullptr;

    // Without an alpha channel, so that no control takes the picture for a transparent one.
    BITMAPINFO target{};
    target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    win32::GdiObject bitmap(CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0));
    const win32::MemoryDc canvas(CreateCompatibleDC(nullptr));
    if (bitmap == nullptr || canvas == nullptr)
        return nullptr;
    const win32::Selection drawnInto(canvas.get(), bitmap.get());
    // Halftone averages the source pixels under each target pixel, as a photograph wants.
    SetStretchBltMode(canvas.get(), HALFTONE);
    SetBrushOrgEx(canvas.get(), 0, 0, nullptr);
    if (StretchDIBits(canvas.get(), 0, 0, width, height, 0, 0, header->biWidth,
                      int(std::llabs(header->biHeight)), picture.data() + header->biSize,
                      reinterpret_cast<const BITMAPINFO*>(picture.data()), DIB_RGB_COLORS,
                      SRCCOPY) == 0)
        return nullptr;
    return static_cast<HBITMAP>(bitmap.release());
}
