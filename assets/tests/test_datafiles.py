"""sprites.dat and font.dat, parsed byte by byte: object order, sizes the play field is
laid out for, and the properties of the art the game relies on."""
import unittest

from asset_files import (read, read_bitmap, read_datafile, read_font, read_palette,
                         read_sprite_table, run_dir_from_args)

RUN_DIR = None

# The file holds 31 sprite bitmaps in a fixed order; the indices below name the
# objects by that order, as any program that reads the file must.
SPRITE_COUNT = 31


def mask(rows):
    return tuple(tuple(1 if v else 0 for v in row) for row in rows)


def differing(a, b):
    return sum(x != y for ra, rb in zip(a, b) for x, y in zip(ra, rb))


class SpritesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.objects = read_datafile(read(RUN_DIR, 'sprites.dat'))
        cls.bitmaps = [read_bitmap(body) for kind, _, body in cls.objects[:SPRITE_COUNT]]
        cls.palette = read_palette(RUN_DIR)[1]
        cls.table = read_sprite_table()

    def test_objects_follow_the_sprite_table(self):
        self.assertEqual(len(self.table), SPRITE_COUNT, 'the sprite table has a row too many '
                         'or too few')
        self.assertEqual(len(self.objects), SPRITE_COUNT)
        for index, (name, min_w, max_w, min_h, max_h) in enumerate(self.table):
            kind, props, _ = self.objects[index]
            self.assertEqual(kind, 'BMP ', 'object %d (%s) has type %r' % (index, name, kind))
            self.assertEqual(props.get('NAME'), name.upper(),
                             'object %d is not %s' % (index, name))
            w, h, _ = self.bitmaps[index]
            self.assertTrue(min_w <= w <= max_w and min_h <= h <= max_h,
                            'object %d (%s) is %dx%d, expected %d..%d x %d..%d'
                            % (index, name, w, h, min_w, max_w, min_h, max_h))

    def test_reserve_ship_fits_the_panel_band(self):
        # Life icons stand 22 apart from y = 1 inside the cleared band of rows 0..30.
        w, h, _ = self.bitmaps[30]
        self.assertLessEqual(w, 22)
        self.assertLessEqual(1 + h, 30)

    def test_every_pixel_visible(self):
        for index, (w, h, rows) in enumerate(self.bitmaps):
            used = {v for row in rows for v in row if v}
            self.assertTrue(used, 'object %d (%s) is empty' % (index, self.table[index][0]))
            for v in used:
                self.assertNotEqual(self.palette[v], (0, 0, 0),
                                    'object %d uses colour %d, which is black' % (index, v))

    def test_aliens_march_and_differ(self):
        frames = [[mask(self.bitmaps[3 + 2 * k + f][2]) for f in (0, 1)] for k in range(7)]
        for k in range(7):
            w0, h0, _ = self.bitmaps[3 + 2 * k]
            w1, h1, _ = self.bitmaps[4 + 2 * k]
            self.assertEqual((w0, h0), (w1, h1), 'alien %d frames differ in size' % k)
            changed = differing(frames[k][0], frames[k][1])
            self.assertGreaterEqual(changed, 6,
                                    'alien %d frames barely move (%d px)' % (k, changed))
        for a in range(7):
            for b in range(a + 1, 7):
                if len(frames[a][0]) == len(frames[b][0]):
                    self.assertGreater(differing(frames[a][0], frames[b][0]), 40,
                                       'aliens %d and %d share a silhouette' % (a, b))

    def test_ship_frames_differ_subtly(self):
        # The engine flickers; the hull stays put.
        changed = differing(self.bitmaps[28][2], self.bitmaps[29][2])
        self.assertTrue(1 <= changed <= 40, 'ship frames differ in %d pixels' % changed)

    def test_blank_digit_covers_every_digit(self):
        # The game draws the blank masked over an old digit and never clears the place,
        # so the blank must paint every pixel any digit paints.
        _, _, blank = self.bitmaps[27]
        for d in range(10):
            w, h, rows = self.bitmaps[17 + d]
            self.assertEqual((w, h), self.bitmaps[27][:2], 'digit %d size' % d)
            left = [(x, y) for y in range(h) for x in range(w) if rows[y][x] and not blank[y][x]]
            self.assertEqual(left, [], 'blank leaves pixels of digit %d showing' % d)
        shapes = {mask(self.bitmaps[17 + d][2]) for d in range(10)}
        looks = {tuple(map(tuple, self.bitmaps[17 + d][2])) for d in range(10)}
        self.assertEqual(len(looks), 10, 'two digits look the same')
        self.assertEqual(len(shapes), 1, 'digits of different outline leave traces')

    def test_bunker_is_solid(self):
        w, h, rows = self.bitmaps[2]
        ink = sum(1 for row in rows for v in row if v)
        self.assertGreater(ink, 0.6 * w * h, 'bunker has too little mass to chip (%d px)' % ink)


class FontTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        objects = read_datafile(read(RUN_DIR, 'font.dat'))
        cls.kind = objects[0][0]
        cls.glyphs = read_font(objects[0][2])

    def test_covers_printable_ascii(self):
        self.assertEqual(self.kind, 'FONT')
        self.assertEqual(sorted(self.glyphs), list(range(32, 127)))
        heights = {h for _, h, _ in self.glyphs.values()}
        self.assertEqual(len(heights), 1, 'glyph heights differ: %s' % heights)
        self.assertLessEqual(heights.pop(), 10)

    def test_glyphs_legible(self):
        w, _, rows = self.glyphs[32]
        self.assertGreater(w, 1, 'space has no width')
        self.assertFalse(any(any(r) for r in rows), 'space has ink')
        seen = {}
        for code in range(33, 127):
            w, _, rows = self.glyphs[code]
            shape = tuple(map(tuple, rows))
            self.assertTrue(any(any(r) for r in rows), '%r has no ink' % chr(code))
            self.assertFalse(any(r[-1] for r in rows), '%r touches its neighbour' % chr(code))
            self.assertNotIn(shape, seen, '%r looks like %r' % (chr(code), seen.get(shape)))
            seen[shape] = chr(code)

    def test_longest_lines_fit_the_screen(self):
        for line in ('space ship will later be placed in a museum',
                     'alien defenders will aspire to be like you.',
                     'Adjust Speed: 20 msec delay'):
            width = sum(self.glyphs[ord(c)][0] for c in line)
            self.assertLessEqual(width, 300, '%r is %d px wide' % (line, width))


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
