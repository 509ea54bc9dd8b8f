#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

// The picture, in any format Windows' imaging component reads (the cover is a JPEG),
// scaled to exactly width × height without keeping its proportions. The caller
// deletes the bitmap; nullptr when the picture cannot be read.
HBITMAP StretchedBitmap(std::span<const std::byte> picture, int width, int height);
