#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

// The picture, a packed device-independent bitmap (its BITMAPINFOHEADER, then its rows)
// of 24 bits a pixel, scaled to exactly width × height without keeping its proportions.
// The caller deletes the bitmap; nullptr when the picture cannot be read.
HBITMAP StretchedBitmap(std::span<const std::byte> picture, int width, int height);
