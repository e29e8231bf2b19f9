// Datafile layout: "slh." (not packed), "ALL.", object count, then per object its
// properties, type, sizes and data. All numbers big-endian.

#include "datafile_writer.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace
{

using Bytes = std::vector<uint8_t>;

// Writes the high byte first whatever the host's byte order: 320 becomes 1, 64.
void put16(Bytes &out, int v)
{
    out.push_back(static_cast<uint8_t>((v >> 8) & 255));
    out.push_back(static_cast<uint8_t>(v & 255));
}

void put32(Bytes &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>((v >> shift) & 255));
    }
}

// Copies exactly four characters and no terminator, which is why shorter type names are padded, as
// in "BMP ".
void put_id(Bytes &out, const char *id)
{
    for (int i = 0; i < 4; i++) {
        out.push_back(static_cast<uint8_t>(id[i]));
    }
}

void put_object(Bytes &out, const std::string &name, const char *type, const Bytes &data)
{
    // Properties come before the type and sizes of the object they describe.
    if (!name.empty()) {
        put_id(out, "prop");
        put_id(out, "NAME");
        put32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    put_id(out, type);
    // The packed and unpacked sizes are both stored, and they are equal because nothing is
    // compressed.
    put32(out, static_cast<uint32_t>(data.size()));
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

void write_file(const std::string &path, const std::vector<Bytes> &objects,
                const std::vector<std::string> &names, const char *type)
{
    Bytes out;
    put_id(out, "slh.");
    put_id(out, "ALL.");
    put32(out, static_cast<uint32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); i++) {
        // names and objects run in parallel, so callers must pass the same number of each.
        put_object(out, names[i], type, objects[i]);
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    // The close is checked as well because buffered bytes may reach the disk only then.
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        fail("cannot write " + path);
    }
}

// Datafile names are conventionally upper case with underscores.
std::string object_name(const std::string &name)
{
    std::string upper;
    for (char c : name) {
        // The casts to unsigned char are required, since the ctype functions are undefined for
        // negative char values. A name such as "alien_0_0" becomes "ALIEN_0_0".
        upper += std::isalnum(static_cast<unsigned char>(c))
                     ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                     : '_';
    }
    return upper;
}

} // namespace

void write_bitmap_datafile(const std::string &path, const std::vector<const Grid *> &bitmaps)
{
    std::vector<Bytes> objects;
    std::vector<std::string> names;
    for (const Grid *grid : bitmaps) {
        Bytes data;
        // The bitmap header is colour depth, width and height, followed by one byte per pixel, row
        // by row without padding.
        put16(data, 8);
        put16(data, grid->w);
        put16(data, grid->h);
        data.insert(data.end(), grid->pixels.begin(), grid->pixels.end());
        objects.push_back(data);
        names.push_back(object_name(grid->name));
    }
    write_file(path, objects, names, "BMP ");
}

void write_font_datafile(const std::string &path, int first, const std::vector<Grid> &glyphs)
{
    Bytes data;
    put16(data, 0);    // font format 0: ranges of glyphs
    put16(data, 1);    // one range
    data.push_back(1); // mono: one bit per pixel
    put32(data, static_cast<uint32_t>(first));
    // The last code is inclusive: 95 glyphs from 32 end at 126.
    put32(data, static_cast<uint32_t>(first + static_cast<int>(glyphs.size()) - 1));
    for (const Grid &glyph : glyphs) {
        put16(data, glyph.w);
        put16(data, glyph.h);
        // Rows are padded to whole bytes, so a glyph 8 wide takes 1 byte and one 9 wide takes 2.
        const int stride = (glyph.w + 7) / 8;
        for (int y = 0; y < glyph.h; y++) {
            Bytes row(static_cast<size_t>(stride), 0);
            for (int x = 0; x < glyph.w; x++) {
                if (glyph.at(x, y) != 0) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
                    // 1.
                    row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            data.insert(data.end(), row.begin(), row.end());
        }
    }
    write_file(path, {data}, {"MAIN_FONT"}, "FONT");
}
