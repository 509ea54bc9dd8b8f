#include "forms/win32/picture.h"

#include <cstdlib>
#include <cstring>

namespace {

// Rows of a bitmap are whole DWORDs.
std::size_t RowBytes(LONG width)
{
    return (std::size_t(width) * 3 + 3) & ~std::size_t(3);
}

bool IsWhole24BitPicture(std::span<const std::byte> picture, const BITMAPINFOHEADER& header)
{
    return header.biSize >= sizeof header && header.biPlanes == 1 && header.biBitCount == 24 &&
           header.biCompression == BI_RGB && header.biClrUsed == 0 && header.biWidth > 0 &&
           header.biHeight != 0 &&
           picture.size() - header.biSize >= RowBytes(header.biWidth) * std::abs(header.biHeight);
}

} // namespace

HBITMAP StretchedBitmap(std::span<const std::byte> picture, int width, int height)
{
    BITMAPINFOHEADER header{};
    if (picture.size() < sizeof header)
        return nullptr;
    std::memcpy(&header, picture.data(), sizeof header);
    if (!IsWhole24BitPicture(picture, header))
        return nullptr;

    // Without an alpha channel, so that no control takes the picture for a transparent one.
    BITMAPINFO target{};
    target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC canvas = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(canvas, bitmap);
    // Halftone averages the source pixels under each target pixel, as a photograph wants.
    SetStretchBltMode(canvas, HALFTONE);
    SetBrushOrgEx(canvas, 0, 0, nullptr);
    const int rows =
        StretchDIBits(canvas, 0, 0, width, height, 0, 0, header.biWidth, std::abs(header.biHeight),
                      picture.data() + header.biSize,
                      reinterpret_cast<const BITMAPINFO*>(picture.data()), DIB_RGB_COLORS, SRCCOPY);
    SelectObject(canvas, previous);
    DeleteDC(canvas);
    if (bitmap != nullptr && rows == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}
