// PNG = signature, IHDR, IDAT (the rows as one zlib stream), IEND; each chunk CRC'd.

#include "png_writer.h"

#include "art_text.h"

#include <cstdio>
#include <zlib.h>

namespace
{

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The rows deflated at zlib's best level: the icons and review sheets are mostly
// empty or flat colour, so they shrink a hundredfold.
std::vector<uint8_t> zlib_deflated(const std::string &path, const std::vector<uint8_t> &raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        fail("cannot compress the pixels of " + path);
    }
    z.resize(size);
    return z;
}

// Writes rows of `channels` bytes a pixel; colour type 2 is RGB, 6 is RGBA.
void write_rows(const std::string &path, int w, int h, int channels,
                const std::vector<uint8_t> &pixels)
{
    const size_t row_bytes = static_cast<size_t>(w * channels);
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (row_bytes + 1));
    for (int y = 0; y < h; y++) {
        raw.push_back(0); // filter: none
        auto row = pixels.begin() + static_cast<long>(static_cast<size_t>(y) * row_bytes);
        raw.insert(raw.end(), row, row + static_cast<long>(row_bytes));
    }
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    const uint8_t colour_type = channels == 4 ? 6 : 2;
    header.insert(header.end(), {8, colour_type, 0, 0, 0}); // 8 bits, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlib_deflated(path, raw));
    chunk(out, "IEND", {});
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        fail("cannot write " + path);
    }
}

} // namespace

void write_png(const std::string &path, const RgbImage &image)
{
    write_rows(path, image.w, image.h, 3, image.rgb);
}

void write_png(const std::string &path, const RgbaImage &image)
{
    write_rows(path, image.w, image.h, 4, image.rgba);
}
