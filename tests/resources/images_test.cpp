/*
 * Checks the carried images by reading their binary headers directly: the size and density of the
 * cover JPEG, the 16-colour image inside the icon file, and the size of each desktop PNG. The
 * tests load a file with ReadResource and pick numbers and tags out of it at offsets the formats
 * fix. JPEG and PNG fields are read big-endian, those of the ICO and its bitmap little-endian.
 */
#include "tests/resources/byte_fields.h"
#include "tests/support/read_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::byte> ReadResource(std::string_view relativePath)
{
    return ReadFile(Utf8Path(TAMBLOR_RESOURCES_DIR) / Utf8Path(relativePath));
}

std::string Text(std::span<const std::byte> bytes, std::size_t offset, std::size_t length)
{
    const auto field = FieldBytes(bytes, offset, length);
    return {reinterpret_cast<const char*>(field.data()), field.size()};
}

struct TJpegFacts {
    std::uint64_t width = 0, height = 0;
    std::uint8_t densityUnits = 0;
    std::uint64_t xDensity = 0, yDensity = 0;
    bool jfif = false;
};

// Walks the marker segments up to the scan: the JFIF header gives the resolution, the frame
// header the size.
TJpegFacts ReadJpeg(std::span<const std::byte> jpeg)
{
    if (BigEndian(jpeg, 0, 2) != 0xFFD8)
        throw std::runtime_error("no JPEG start marker");
    TJpegFacts facts;
    for (std::size_t at = 2;;) {
        const auto marker = BigEndian(jpeg, at, 2);
        // The scan or the end of the image stops the walk, as does a value that is no marker. What
        // was not found by then stays zero, and the expectations on it fail.
        if ((marker >> 8) != 0xFF || marker == 0xFFDA || marker == 0xFFD9)
            return facts;
        const std::size_t length = BigEndian(jpeg, at + 2, 2);
        const std::size_t data = at + 4;
        // The length is given because the tag ends in a zero byte, which a plain literal would
        // lose.
        if (marker == 0xFFE0 && Text(jpeg, data, 5) == std::string("JFIF\0", 5)) {
            facts.jfif = true;
            // Two version bytes stand between the five-byte tag and the units, hence offset 7.
            facts.densityUnits = static_cast<std::uint8_t>(BigEndian(jpeg, data + 7, 1));
            facts.xDensity = BigEndian(jpeg, data + 8, 2);
            facts.yDensity = BigEndian(jpeg, data + 10, 2);
        }
        // C4, C8 and CC lie in the range of the frame headers but mark other segments.
        const bool frame = marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 &&
                           marker != 0xFFC8 && marker != 0xFFCC;
        if (frame) {
            // The first data byte is the sample precision; the height comes before the width.
            facts.height = BigEndian(jpeg, data + 1, 2);
            facts.width = BigEndian(jpeg, data + 3, 2);
        }
        // The length counts its own two bytes but not the marker's: a length of 16 moves on by 18.
        at += 2 + length;
    }
}

TEST(CoverPicture, IsAJpegOf264By373PixelsAt300Dpi)
{
    const TJpegFacts cover = ReadJpeg(ReadResource("cover/cover.jpg"));
    EXPECT_EQ(cover.width, 264u);
    EXPECT_EQ(cover.height, 373u);
    ASSERT_TRUE(cover.jfif);
    EXPECT_EQ(cover.densityUnits, 1) << "density not in dots per inch";
    EXPECT_EQ(cover.xDensity, 300u);
    EXPECT_EQ(cover.yDensity, 300u);
}

// Windows' "16 colours": a 4-bit BMP image with its palette, colour bitmap and AND mask.
TEST(ApplicationIcon, HoldsA32By32ImageIn16Colours)
{
    const auto icon = ReadResource("icon/tamblor.ico");
    ASSERT_EQ(U16(icon, 0), 0);
    ASSERT_EQ(U16(icon, 2), 1) << "not an icon";
    // Header 40, palette 64, pixels 512 and mask 128 bytes make 744. Rows of 16 and 4 bytes need
    // no padding to a multiple of four.
    constexpr std::size_t kBitmapSize = 40 + 16 * 4 + 32 * 32 / 2 + 32 * 4;
    bool found = false;
    for (std::size_t i = 0; i < U16(icon, 4); ++i) {
        const std::size_t entry = 6 + 16 * i;
        if (LittleEndian(icon, entry, 1) != 32 || LittleEndian(icon, entry + 1, 1) != 32 ||
            U16(icon, entry + 6) != 4)
            continue;
        found = true;
        EXPECT_EQ(U32(icon, entry + 8), kBitmapSize);
        const auto bitmap = FieldBytes(icon, U32(icon, entry + 12), U32(icon, entry + 8));
        EXPECT_EQ(U32(bitmap, 0), 40u) << "not a BITMAPINFOHEADER";
        EXPECT_EQ(U32(bitmap, 4), 32u);
        EXPECT_EQ(U32(bitmap, 8), 64u) << "height must count the colour bitmap and the mask";
        EXPECT_EQ(U16(bitmap, 14), 4);
        EXPECT_EQ(U32(bitmap, 16), 0u) << "compressed";
    }
    EXPECT_TRUE(found) << "no 32 x 32 image of 4 bits per pixel";
}

TEST(ApplicationIcon, HasADesktopPngOfEachSize)
{
    for (const int size : {16, 32, 48, 128, 256}) {
        const auto png = ReadResource("icon/tamblor-" + std::to_string(size) + ".png");
        ASSERT_EQ(Text(png, 0, 8), "\x89PNG\r\n\x1a\n") << size;
        // The header chunk comes first: its type stands after the 8-byte signature and a 4-byte
        // length, followed by width and height.
        ASSERT_EQ(Text(png, 12, 4), "IHDR") << size;
        EXPECT_EQ(BigEndian(png, 16, 4), static_cast<std::uint64_t>(size));
        EXPECT_EQ(BigEndian(png, 20, 4), static_cast<std::uint64_t>(size));
    }
}

} // namespace
