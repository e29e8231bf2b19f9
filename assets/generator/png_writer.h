// A minimal PNG writer (RGB or RGBA, 8 bits per channel, deflated by zlib) for review
// images and the desktop icon, so the generator needs no image library besides zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgb; // w * h * 3

    RgbImage(int width, int height)
        : w(width), h(height), rgb(static_cast<size_t>(width * height * 3), 0)
    {
    }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return;
        }
        size_t o = static_cast<size_t>((y * w + x) * 3);
        rgb[o] = r;
        rgb[o + 1] = g;
        rgb[o + 2] = b;
    }
};

void write_png(const std::string &path, const RgbImage &image);

// An image with an alpha channel: the icon, whose background must stay see-through.
struct RgbaImage {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgba; // w * h * 4, all transparent at first

    RgbaImage(int width, int height)
        : w(width), h(height), rgba(static_cast<size_t>(width * height * 4), 0)
    {
    }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return;
        }
        size_t o = static_cast<size_t>((y * w + x) * 4);
        rgba[o] = r;
        rgba[o + 1] = g;
        rgba[o + 2] = b;
        rgba[o + 3] = a;
    }
};

void write_png(const std::string &path, const RgbaImage &image);
