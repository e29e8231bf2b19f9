"""The desktop icons (icons/quasmoor-N.png, beside the run folder in the build): each an
NxN RGBA picture of the first alien's first frame as sprites.dat holds it, enlarged by the
largest whole factor that fits, centred, in the palette's colours on a see-through square;
the window's icon (generated/quasmoor_icon_pixels.h) is the same picture as the PNG of its
size."""
import glob
import os
import re
import struct
import unittest
import zlib

from asset_files import (read, read_bitmap, read_datafile, read_palette, read_sprite_table,
                         run_dir_from_args, shown)

RUN_DIR = None


def read_png(data):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA PNG, unfiltered row by row."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, header, packed = 8, None, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError('chunk %r has a wrong CRC' % kind)
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            packed += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise ValueError('not 8-bit RGBA without interlace')
    raw, stride = zlib.decompress(packed), width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xff
            elif kind == 2:
                line[x] = (line[x] + up) & 0xff
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
            elif kind != 0:
                raise ValueError('filter %d' % kind)
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = line
    return width, height, rows


class IconsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        names = [row[0] for row in read_sprite_table()]
        objects = read_datafile(read(RUN_DIR, 'sprites.dat'))
        cls.sprite = read_bitmap(objects[names.index('alien_0_0')][2])
        cls.palette = read_palette(RUN_DIR)[1]
        cls.icons = sorted(glob.glob(os.path.join(RUN_DIR, os.pardir, 'icons', 'quasmoor-*.png')))

    def test_each_icon_is_the_first_alien_enlarged_and_centred(self):
        self.assertTrue(self.icons, 'no icons beside the run folder')
        w, h, pixels = self.sprite
        for path in self.icons:
            size = int(re.search(r'quasmoor-(\d+)\.png$', path).group(1))
            with self.subTest(size=size):
                with open(path, 'rb') as f:
                    width, height, rows = read_png(f.read())
                self.assertEqual((width, height), (size, size))
                scale = min(size // w, size // h)
                left, top = (size - w * scale) // 2, (size - h * scale) // 2
                wanted = [[(0, 0, 0, 0)] * size for _ in range(size)]
                for y in range(h * scale):
                    for x in range(w * scale):
                        index = pixels[y // scale][x // scale]
                        if index:
                            wanted[top + y][left + x] = shown(self.palette[index]) + (255,)
                wrong = [(x, y) for y in range(size) for x in range(size)
                         if rows[y][x] != wanted[y][x]]
                if wrong:
                    x, y = wrong[0]
                    self.fail('%d pixels differ, the first at (%d, %d): %s, not %s' % (
                        len(wrong), x, y, rows[y][x], wanted[y][x]))


    def test_the_windows_icon_is_the_desktop_icon_of_its_size(self):
        with open(os.path.join(RUN_DIR, os.pardir, 'generated', 'quasmoor_icon_pixels.h')) as f:
            header = f.read()
        size = int(re.search(r'ICON_SIZE = (\d+);', header).group(1))
        values = [int(v, 16) for v in re.findall(r'0x([0-9a-f]{8})', header)]
        with open(os.path.join(RUN_DIR, os.pardir, 'icons', 'quasmoor-%d.png' % size), 'rb') as f:
            _, _, rows = read_png(f.read())
        argb = [a << 24 | r << 16 | g << 8 | b for row in rows for r, g, b, a in row]
        self.assertEqual(len(values), size * size)
        self.assertTrue(values == argb, '%d values differ' % sum(v != w for v, w in zip(values, argb)))


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
