#pragma once

#include <cstdint>

// The window icon's pixels in each size, ARGB32 premultiplied, row by row: written from
// scadiario.svg when the program is built (WriteIconPixels.cpp).
struct IconPixels
{
    int size;
    const std::uint32_t *pixels;
};

extern const IconPixels WINDOW_ICON_PIXELS[];
extern const int WINDOW_ICON_SIZES;
