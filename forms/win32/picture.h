#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

// A picture is a packed device-independent bitmap (its BITMAPINFOHEADER, then its rows)
// of 24 bits a pixel. True when the picture is one, its header and all its rows there:
// what StretchedBitmap reads, without the drawing.
bool IsWhole24BitPicture(std::span<const std::byte> picture);

// The picture scaled to exactly width × height without keeping its proportions. The
// caller deletes the bitmap; nullptr when the picture cannot be read.
HBITMAP StretchedBitmap(std::span<const std::byte> picture, int width, int height);
