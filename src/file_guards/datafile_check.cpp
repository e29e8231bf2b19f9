// Walks a datafile as the library's loader would, without trusting it: every
// count and size must fit in the bytes that are really there.
#include "file_guards/datafile_check.h"

#include <allegro.h>

#include <array>
#include <vector>

#include "file_guards/whole_file.h"

namespace
{

// Far beyond any datafile of the game, small enough to hold in memory.
constexpr size_t SIZE_LIMIT = size_t{64} << 20;
// Nested datafiles deeper than this are refused rather than followed.
constexpr int MOST_NESTING = 8;
// An object is at least its type and its two sizes.
constexpr size_t OBJECT_HEADER_BYTES = 12;
constexpr int FONT_GLYPHS_OLD = 95; // characters 32..126 of the fonts before ranges
// The library's own writer splits deeper run-length rows into runs and skips
// of at most 127 and 128 pixels; a longer one is no sprite it made.
constexpr int64_t LONGEST_RUN = 127;
constexpr int64_t LONGEST_SKIP = 128;

struct Reader {
    const uint8_t *at;
    size_t left;
};

bool take(Reader &r, uint64_t count, const uint8_t **start = nullptr)
{
    if (count > r.left) {
        return false;
    }
    if (start != nullptr) {
        *start = r.at;
    }
    r.at += count;
    r.left -= count;
    return true;
}

// Numbers in a datafile are big-endian.
bool get_u32(Reader &r, uint32_t &value)
{
    const uint8_t *b = nullptr;
    if (!take(r, 4, &b)) {
        return false;
    }
    value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    return true;
}

bool get_u16(Reader &r, uint32_t &value)
{
    const uint8_t *b = nullptr;
    if (!take(r, 2, &b)) {
        return false;
    }
    value = uint32_t{b[0]} << 8 | b[1];
    return true;
}

int32_t as_signed16(uint32_t value)
{
    return value >= 0x8000 ? static_cast<int32_t>(value) - 0x10000 : static_cast<int32_t>(value);
}

// The library's LZSS: a 4096-byte ring written from 4078 on; each flag byte
// announces eight items, lowest bit first: 1 is a literal byte, 0 a two-byte
// reference to 3..18 bytes already in the ring. Unpacks until the input ends
// or `limit` bytes are out; `used` counts the input bytes taken. Like the
// library, it stops right after the item that gives the last byte wanted.
// The library clears only the ring's first 4078 bytes: a reference to the
// others before they are written would read whatever its memory held, so
// such a stream is refused (false).
bool unpack_lzss(const uint8_t *in, size_t size, size_t limit, std::vector<uint8_t> &out,
                 size_t &used)
{
    constexpr size_t RING = 4096;
    constexpr size_t CLEARED = RING - 18;
    std::array<uint8_t, RING> ring{};
    size_t r = CLEARED;
    size_t pos = 0;
    unsigned flags = 0;
    out.clear();
    auto emit = [&](uint8_t c) {
        ring[r] = c;
        r = (r + 1) & (RING - 1);
        out.push_back(c);
    };
    bool defined = true;
    while (out.size() < limit) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (pos >= size) {
                break;
            }
            flags = in[pos++] | 0xff00u;
        }
        if ((flags & 1) != 0) {
            if (pos >= size) {
                break;
            }
            emit(in[pos++]);
            continue;
        }
        if (pos + 2 > size) {
            break;
        }
        const size_t from = in[pos] | (in[pos + 1] & 0xf0u) << 4;
        const size_t length = (in[pos + 1] & 0x0fu) + 3;
        pos += 2;
        for (size_t k = 0; k < length && out.size() < limit; ++k) {
            const size_t at = (from + k) & (RING - 1);
            defined = defined && (at < CLEARED || at - CLEARED < out.size());
            emit(ring[at]);
        }
    }
    used = pos;
    return defined;
}

bool objects_whole(Reader &r, int depth);

// Bitmaps and both kinds of compiled sprite share one layout.
bool bitmap_whole(Reader &r)
{
    uint32_t bits = 0;
    uint32_t w = 0;
    uint32_t h = 0;
    if (!get_u16(r, bits) || !get_u16(r, w) || !get_u16(r, h)) {
        return false;
    }
    uint64_t pixel_bytes = 0;
    switch (as_signed16(bits)) {
    case 8:
        pixel_bytes = 1;
        break;
    case 15:
    case 16:
        pixel_bytes = 2;
        break;
    case 24:
    case 32: // stored as 8.8.8
        pixel_bytes = 3;
        break;
    case -32: // with alpha
        pixel_bytes = 4;
        break;
    default:
        return false;
    }
    return take(r, uint64_t{w} * h * pixel_bytes);
}

bool glyph_whole(Reader &r, bool mono)
{
    uint32_t w = 0;
    uint32_t h = 0;
    if (!get_u16(r, w) || !get_u16(r, h)) {
        return false;
    }
    // The library keeps a 1-bit glyph's sizes as 16-bit signed numbers, and
    // drawing one that is too wide, or has rows but no width, reads past it.
    if (mono && (w > INT16_MAX || h > INT16_MAX || (w == 0 && h > 0))) {
        return false;
    }
    const uint64_t row_bytes = mono ? (w + 7) / 8 : w;
    return take(r, row_bytes * h);
}

bool font_ranges_whole(Reader &r)
{
    uint32_t ranges = 0;
    if (!get_u16(r, ranges) || ranges == 0) {
        return false;
    }
    const uint8_t *first_kind = nullptr;
    for (uint32_t n = 0; n < ranges; ++n) {
        const uint8_t *mono = nullptr;
        uint32_t first = 0;
        uint32_t last = 0;
        if (!take(r, 1, &mono) || *mono > 1 || !get_u32(r, first) || !get_u32(r, last)) {
            return false;
        }
        // The library gives a font the drawing routines of its last range's
        // kind and uses them on every range: a 1-bit range in an 8-bit font
        // is freed as bitmaps it never had.
        first_kind = first_kind != nullptr ? first_kind : mono;
        if (*mono != *first_kind) {
            return false;
        }
        // Each glyph takes at least its two sizes, which bounds the count.
        if (first > last || last > INT32_MAX || uint64_t{last - first} + 1 > r.left / 4) {
            return false;
        }
        for (uint64_t c = first; c <= last; ++c) {
            if (!glyph_whole(r, *mono == 1)) {
                return false;
            }
        }
    }
    return true;
}

bool font_whole(Reader &r)
{
    uint32_t layout = 0;
    if (!get_u16(r, layout)) {
        return false;
    }
    switch (as_signed16(layout)) {
    case 0:
        return font_ranges_whole(r);
    case 8:
        return take(r, FONT_GLYPHS_OLD * 8);
    case 16:
        return take(r, FONT_GLYPHS_OLD * 16);
    case -1:
        for (int n = 0; n < FONT_GLYPHS_OLD; ++n) {
            if (!glyph_whole(r, false)) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

// A sample: its depth (negative for stereo), its rate and its length in
// frames, then its data. The library reads 8-bit samples as bytes and every
// other depth as 16-bit words, as many as the length asks for.
bool sample_whole(Reader &r)
{
    uint32_t bits = 0;
    uint32_t rate = 0;
    uint32_t frames = 0;
    if (!get_u16(r, bits) || !get_u16(r, rate) || !get_u32(r, frames)) {
        return false;
    }
    const int32_t depth = as_signed16(bits);
    const uint64_t channels = depth < 0 ? 2 : 1;
    uint64_t value_bytes = 0;
    if (depth == 8 || depth == -8) {
        value_bytes = 1;
    } else if (depth == 16 || depth == -16) {
        value_bytes = 2;
    } else {
        return false;
    }
    return take(r, uint64_t{frames} * channels * value_bytes);
}

// A MIDI piece: its beat divisions, then each track's length and bytes. The
// library reads a negative length as an empty track; none is written so.
bool midi_whole(Reader &r)
{
    uint32_t divisions = 0;
    if (!get_u16(r, divisions)) {
        return false;
    }
    for (int track = 0; track < MIDI_TRACKS; ++track) {
        uint32_t length = 0;
        if (!get_u32(r, length) || length > INT32_MAX || !take(r, length)) {
            return false;
        }
    }
    return true;
}

// 8-bit run-length rows, which the library copies as they are: in each row a
// positive byte n precedes n pixels, a negative one skips pixels, and 0 ends
// the row. Drawing trusts every row to cover the sprite's width exactly.
bool rle8_rows_whole(Reader r, uint32_t w, uint32_t h)
{
    for (uint32_t y = 0; y < h; ++y) {
        uint64_t covered = 0;
        for (;;) {
            const uint8_t *code = nullptr;
            if (!take(r, 1, &code)) {
                return false;
            }
            const int run = static_cast<int8_t>(*code);
            if (run == 0) {
                break;
            }
            covered += run > 0 ? run : -run;
            if (covered > w || (run > 0 && !take(r, static_cast<uint64_t>(run)))) {
                return false;
            }
        }
        if (covered != w) {
            return false;
        }
    }
    return r.left == 0;
}

// Deeper run-length rows, which the library rebuilds code by code into the
// sprite's memory: little-endian codes of `code_bytes`, a positive one before
// that many pixels of `pixel_bytes`, a negative one a skip, the depth's mask
// colour the end of a row. Each code, pixel and row end takes `code_bytes` of
// memory, and all of them must fit in the size the sprite declared, which is
// all the library allocates. Codes stay within what the library's writer
// makes: the loader keeps them as they are, and a 15-bit row ends in memory
// with 0x7c1f, which as a run code would end the row early for the drawing
// that converts the sprite to the screen's depth; it then walks past the
// sprite's memory.
bool rle_deep_rows_whole(Reader &r, uint32_t w, uint32_t h, uint64_t memory, int code_bytes,
                         int pixel_bytes)
{
    const uint32_t row_end = code_bytes == 2 ? 0xf81f : 0xff00ff;
    uint64_t used = 0;
    for (uint32_t y = 0; y < h; ++y) {
        uint64_t covered = 0;
        for (;;) {
            const uint8_t *b = nullptr;
            if (!take(r, code_bytes, &b)) {
                return false;
            }
            used += code_bytes;
            uint32_t code = b[0] | uint32_t{b[1]} << 8;
            int64_t run = static_cast<int16_t>(code);
            if (code_bytes == 4) {
                code |= uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
                run = static_cast<int32_t>(code);
            }
            if (code == row_end) {
                break;
            }
            if (run > LONGEST_RUN || run < -LONGEST_SKIP) {
                return false;
            }
            covered += run > 0 ? run : -run;
            if (covered > w) {
                return false;
            }
            if (run > 0) {
                used += static_cast<uint64_t>(run) * code_bytes;
                if (!take(r, static_cast<uint64_t>(run) * pixel_bytes)) {
                    return false;
                }
            }
        }
        if (covered != w) {
            return false;
        }
    }
    return used <= memory;
}

// A run-length sprite: its depth (-32 for 32 bits with alpha), width, height
// and size in memory, then its rows.
bool rle_sprite_whole(Reader &r)
{
    uint32_t bits = 0;
    uint32_t w = 0;
    uint32_t h = 0;
    uint32_t memory = 0;
    if (!get_u16(r, bits) || !get_u16(r, w) || !get_u16(r, h) || !get_u32(r, memory) || w == 0 ||
        h == 0 || memory > INT32_MAX) {
        return false;
    }
    switch (as_signed16(bits)) {
    case 8: {
        const uint8_t *rows = nullptr;
        return take(r, memory, &rows) && rle8_rows_whole(Reader{rows, memory}, w, h);
    }
    case 15:
    case 16:
        return rle_deep_rows_whole(r, w, h, memory, 2, 2);
    case 24:
    case 32:
        return rle_deep_rows_whole(r, w, h, memory, 4, 3);
    case -32:
        return rle_deep_rows_whole(r, w, h, memory, 4, 4);
    default:
        return false;
    }
}

bool content_whole(uint32_t type, const uint8_t *bytes, size_t size, int depth)
{
    Reader r{bytes, size};
    switch (type) {
    case DAT_FILE:
        return objects_whole(r, depth + 1);
    case DAT_FONT:
        return font_whole(r);
    case DAT_BITMAP:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE:
        return bitmap_whole(r);
    case DAT_RLE_SPRITE:
        return rle_sprite_whole(r);
    case DAT_SAMPLE:
        return sample_whole(r);
    case DAT_MIDI:
        return midi_whole(r);
    default:
        // Palettes, patches, animations and any other kind are kept as plain
        // blocks of bytes, which the library copies whole.
        return true;
    }
}

bool object_whole(Reader &r, int depth)
{
    uint32_t type = 0;
    if (!get_u32(r, type)) {
        return false;
    }
    for (int properties = 0; type == DAT_PROPERTY; ++properties) {
        // The library adds each property to its object by walking the whole
        // list, so their loading time grows with their square; its tools
        // write a handful per object.
        if (properties == DATAFILE_MOST_PROPERTIES) {
            return false;
        }
        uint32_t id = 0;
        uint32_t length = 0;
        if (!get_u32(r, id) || !get_u32(r, length) || !take(r, length) || !get_u32(r, type)) {
            return false;
        }
    }
    // The loader looks the type up in its table of kinds, whose unused rows
    // hold this very value and no load function: it would call a null pointer.
    if (type == static_cast<uint32_t>(DAT_END)) {
        return false;
    }
    uint32_t packed = 0;
    uint32_t unpacked = 0;
    const uint8_t *raw = nullptr;
    if (!get_u32(r, packed) || !get_u32(r, unpacked) || !take(r, packed, &raw)) {
        return false;
    }
    if (unpacked < 0x80000000u) {
        return unpacked == packed && content_whole(type, raw, packed, depth);
    }
    // A negative size marks an object packed on its own. The loader ignores
    // the packed size and reads on from wherever the packed data ended, so
    // the two must agree or the next object would be read from the middle.
    const uint64_t want = 0x100000000u - unpacked;
    std::vector<uint8_t> plain;
    if (want > SIZE_LIMIT) {
        return false;
    }
    size_t used = 0;
    return unpack_lzss(raw, packed, want, plain, used) && plain.size() == want && used == packed &&
           content_whole(type, plain.data(), plain.size(), depth);
}

bool objects_whole(Reader &r, int depth)
{
    uint32_t count = 0;
    if (depth > MOST_NESTING || !get_u32(r, count) || count > r.left / OBJECT_HEADER_BYTES) {
        return false;
    }
    for (uint32_t n = 0; n < count; ++n) {
        if (!object_whole(r, depth)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool datafile_bytes_loadable(const uint8_t *bytes, size_t size)
{
    if (bytes == nullptr) {
        return false;
    }
    Reader r{bytes, size};
    uint32_t magic = 0;
    if (!get_u32(r, magic)) {
        return false;
    }
    std::vector<uint8_t> plain;
    if (magic == F_PACK_MAGIC) {
        size_t used = 0;
        if (!unpack_lzss(r.at, r.left, SIZE_LIMIT, plain, used) || plain.size() >= SIZE_LIMIT) {
            return false;
        }
        r = Reader{plain.data(), plain.size()};
    } else if (magic != F_NOPACK_MAGIC) {
        return false;
    }
    uint32_t kind = 0;
    return get_u32(r, kind) && kind == DAT_MAGIC && objects_whole(r, 0);
}

bool datafile_loadable(const char *name)
{
    std::vector<uint8_t> bytes;
    return read_whole_file(name, SIZE_LIMIT, bytes) &&
           datafile_bytes_loadable(bytes.data(), bytes.size());
}
