// PNG = signature, IHDR, IDAT (a zlib stream of stored blocks), IEND; each chunk CRC'd.

#include "png_writer.h"

#include "art_text.h"

#include <algorithm>
#include <cstdio>

namespace
{

uint32_t crc32(const uint8_t *data, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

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
    put32(out, crc32(body.data(), body.size()));
}

std::vector<uint8_t> zlib_stored(const std::vector<uint8_t> &raw)
{
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n & 255));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n & 255));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 255));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos),
                 raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    put32(z, (b << 16) | a);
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
    chunk(out, "IDAT", zlib_stored(raw));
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
