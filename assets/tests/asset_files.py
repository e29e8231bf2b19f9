"""Readers for the generated data files (palette, Allegro datafiles, WAV, BMP), written from
the formats' documentation so the tests check the bytes independently of the generator."""
import argparse
import os
import re
import struct
import sys
import unittest


def run_dir_from_args():
    """Takes --run-dir off the command line (the rest goes to unittest)."""
    parser = argparse.ArgumentParser()
    parser.add_argument('--run-dir', required=True)
    args, rest = parser.parse_known_args()
    sys.argv = sys.argv[:1] + rest
    return os.path.abspath(args.run_dir)


SPRITE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                            'src', 'app', 'sprite_table.h')
SPRITE_ROW = re.compile(r'^\s*\{\s*(\d+),\s*[A-Z_0-9 +]+,\s*"(\w+)",'
                        r'\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\},\s*$')


def read_sprite_table():
    """[(name, min w, max w, min h, max h)] of the game's sprite table, row n being object n
    of sprites.dat: the one list that the generator, the loader and these tests share."""
    with open(SPRITE_TABLE, encoding='utf-8') as f:
        text = f.read()
    body = text[text.index('SPRITE_OBJECTS[] = {'):]
    body = body[:body.index('\n};')]
    rows = []
    for line in body.splitlines()[1:]:
        if not line.strip() or line.strip().startswith('//'):
            continue
        match = SPRITE_ROW.match(line)
        if not match:
            raise ValueError('sprite table line not understood: %r' % line)
        object_number, name = int(match.group(1)), match.group(2)
        if object_number != len(rows):
            raise ValueError('sprite table row %r is numbered %d at place %d'
                             % (name, object_number, len(rows)))
        rows.append((name,) + tuple(int(match.group(n)) for n in range(3, 7)))
    if not rows:
        raise ValueError('no rows read from %s' % SPRITE_TABLE)
    return rows


def read(run_dir, name):
    with open(os.path.join(run_dir, name), 'rb') as f:
        return f.read()


def read_palette(run_dir):
    data = read(run_dir, 'quasmoor.pal')
    return data, [tuple(data[i * 4:i * 4 + 3]) for i in range(len(data) // 4)]


class Reader:
    """Big-endian cursor that fails loudly instead of reading past the end."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError('datafile ends early at byte %d' % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('>H', self.take(2))[0]

    def s16(self):
        return struct.unpack('>h', self.take(2))[0]

    def u32(self):
        return struct.unpack('>I', self.take(4))[0]

    def s32(self):
        return struct.unpack('>i', self.take(4))[0]


def read_datafile(data):
    """Returns [(type, properties, body)] of an unpacked Allegro datafile."""
    r = Reader(data)
    if r.take(4) != b'slh.' or r.take(4) != b'ALL.':
        raise ValueError('not an unpacked Allegro datafile')
    objects = []
    for _ in range(r.u32()):
        props = {}
        while data[r.pos:r.pos + 4] == b'prop':
            r.take(4)
            kind = r.take(4).decode('ascii')
            props[kind] = r.take(r.u32()).decode('utf-8')
        kind = r.take(4).decode('ascii')
        size, unpacked = r.u32(), r.s32()
        if unpacked != size:
            raise ValueError('object %d is packed or its sizes disagree' % len(objects))
        objects.append((kind, props, r.take(size)))
    if r.pos != len(data):
        raise ValueError('%d stray bytes after the last object' % (len(data) - r.pos))
    return objects


def read_bitmap(body):
    """(width, height, rows of palette indices) of an 8-bit DAT_BITMAP body."""
    r = Reader(body)
    bits, w, h = r.s16(), r.u16(), r.u16()
    if bits != 8:
        raise ValueError('bitmap of %d bits' % bits)
    pixels = r.take(w * h)
    if r.pos != len(body):
        raise ValueError('bitmap body longer than %dx%d' % (w, h))
    return w, h, [list(pixels[y * w:(y + 1) * w]) for y in range(h)]


def read_font(body):
    """{code: (width, height, rows of 0/1)} of a mono DAT_FONT body (format 0)."""
    r = Reader(body)
    if r.s16() != 0:
        raise ValueError('not a format-0 font')
    glyphs = {}
    for _ in range(r.u16()):
        if r.u8() != 1:
            raise ValueError('range is not mono')
        first, last = r.u32(), r.u32()
        for code in range(first, last + 1):
            w, h = r.u16(), r.u16()
            stride = (w + 7) // 8
            packed = r.take(stride * h)
            rows = [[(packed[y * stride + x // 8] >> (7 - x % 8)) & 1 for x in range(w)]
                    for y in range(h)]
            glyphs[code] = (w, h, rows)
    if r.pos != len(body):
        raise ValueError('font body has stray bytes')
    return glyphs


def read_wav(data):
    """(format tag, channels, rate, bits, samples as numbers) of a RIFF WAVE file."""
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise ValueError('not a RIFF WAVE file')
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif kind == b'data':
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError('WAVE file lacks fmt or data')
    tag, channels, rate, _, _, bits = fmt
    if bits == 16:
        values = [v / 32768.0 for v in struct.unpack('<%dh' % (len(samples) // 2), samples)]
    else:
        values = [(v - 128) / 128.0 for v in samples]
    return tag, channels, rate, bits, values


def read_bmp(data):
    """(width, height, bits, compression, palette of (r, g, b) 0..255, rows top-down)."""
    if data[:2] != b'BM':
        raise ValueError('not a BMP')
    offset = struct.unpack('<I', data[10:14])[0]
    header = struct.unpack('<I', data[14:18])[0]
    w, h, _, bits, compression = struct.unpack('<iiHHI', data[18:34])
    colours = struct.unpack('<I', data[46:50])[0] or 256
    pal_at = 14 + header
    palette = [(data[pal_at + i * 4 + 2], data[pal_at + i * 4 + 1], data[pal_at + i * 4])
               for i in range(colours)]
    rows = []
    if bits == 8 and compression == 0:
        stride = (w + 3) & ~3
        rows = [list(data[offset + y * stride:offset + y * stride + w]) for y in range(abs(h))]
        if h > 0:
            rows.reverse()
    return w, abs(h), bits, compression, palette, rows


def contrast(a, b):
    """The contrast ratio of two colours given as (r, g, b) 0..255, from their
    relative luminance: 1 for equal colours, 21 for black against white."""
    def linear(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4

    def luminance(c):
        r, g, b = (linear(v) for v in c)
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def shown(c):
    """A palette entry's 0..63 components as the screen shows them."""
    return tuple((v << 2) | (v >> 4) for v in c)
