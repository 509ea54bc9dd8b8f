// The cover's decoding, on pictures whose header does not match what follows it.
#include "forms/win32/picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// A packed bitmap of 2 × 2 pixels at 24 bits: its header, then its two rows of 8 bytes.
std::vector<std::byte> Picture(void (*change)(BITMAPINFOHEADER&))
{
    BITMAPINFOHEADER header{sizeof header, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    change(header);
    std::vector<std::byte> picture(sizeof header + 2 * 8, std::byte{0x80});
    std::memcpy(picture.data(), &header, sizeof header);
    return picture;
}

TEST(StretchedBitmap, ReadsAWholePicture)
{
    const HBITMAP bitmap = StretchedBitmap(Picture([](BITMAPINFOHEADER&) {}), 3, 5);
    ASSERT_NE(bitmap, nullptr);
    BITMAP shape{};
    GetObjectW(bitmap, sizeof shape, &shape);
    EXPECT_EQ(shape.bmWidth, 3);
    EXPECT_EQ(shape.bmHeight, 5);
    DeleteObject(bitmap);
}

TEST(StretchedBitmap, RefusesAHeaderThatDoesNotMatchThePicture)
{
    struct Case {
        const char* what;
        void (*change)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        {"header longer than the picture", [](BITMAPINFOHEADER& h) { h.biSize = 4096; }},
        {"header past the rows", [](BITMAPINFOHEADER& h) { h.biSize += 4; }},
        {"header shorter than it is", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"more rows than there are", [](BITMAPINFOHEADER& h) { h.biHeight = 3; }},
        {"rows wider than there are", [](BITMAPINFOHEADER& h) { h.biWidth = 3; }},
        // 3 bytes a pixel wrap a 32-bit size round to a row of 4 bytes.
        {"a row size past 32 bits", [](BITMAPINFOHEADER& h) { h.biWidth = 0x55555556; }},
        {"a height with no magnitude", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MIN; }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchedBitmap(Picture(c.change), 3, 5), nullptr) << c.what;
}

} // namespace
