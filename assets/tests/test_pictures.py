"""title.bmp and wongame.bmp: 320x240 8-bit BMPs with their palettes, dark where the game
writes text, with the menu's three entry colours clearly apart; on the title the alien
kinds parade, and the hint at the settings reads in the game's font."""
import unittest

from asset_files import (contrast, read, read_bitmap, read_bmp, read_datafile, read_font,
                         read_sprite_table, run_dir_from_args)

RUN_DIR = None


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


class PicturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pictures = {name: read_bmp(read(RUN_DIR, name))
                        for name in ('title.bmp', 'wongame.bmp')}

    def brightest(self, name, x0, y0, x1, y1):
        _, _, _, _, pal, rows = self.pictures[name]
        return max(max(pal[rows[y][x]]) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))

    def test_format(self):
        for name, (w, h, bits, compression, pal, rows) in self.pictures.items():
            self.assertEqual((w, h, bits), (320, 240, 8), name)
            self.assertEqual(compression, 0, name)
            self.assertEqual(len(pal), 256, name)
            self.assertEqual(len(rows), 240, name)

    def test_menu_colours_apart(self):
        pal = self.pictures['title.bmp'][4]
        highlight, normal, unavailable = pal[253], pal[254], pal[255]
        for a, b, what in ((highlight, normal, '253/254'), (normal, unavailable, '254/255'),
                           (highlight, unavailable, '253/255')):
            self.assertGreater(distance(a, b), 80, what + ' too alike: %s %s' % (a, b))
        self.assertGreater(sum(normal), sum(unavailable), 'unavailable entry brighter than normal')
        self.assertGreater(min(unavailable), 40, 'unavailable entry invisible on black')

    def test_menu_text_reads_on_whatever_lies_behind_it(self):
        # Each entry, its longest text centred in its row as the menu draws
        # it, against the brightest pixel of the picture behind it.
        _, _, _, _, pal, rows = self.pictures['title.bmp']
        longest = ['Start New Game', 'Continue Game', 'See High Scores',
                   'Adjust Speed: 20 msec delay', 'Start On Level: 10', 'Start With Lives: 7',
                   'Exit to OS']
        for entry, text in enumerate(longest, 1):
            top, left = 105 + 13 * entry, 160 - len(text) * 4
            behind = {rows[y][x] for y in range(top, top + 8) for x in range(left, left + 8 * len(text))}
            for colour in (253, 254, 255):
                worst = min(contrast(pal[colour], pal[i]) for i in behind)
                self.assertGreaterEqual(worst, 4.5, '%r in %d: contrast %.2f' % (text, colour, worst))

    def test_text_areas_dark(self):
        # (picture, box where text goes, brightest allowed 0..255 component)
        cases = [('title.bmp', (30, 112, 289, 206), 100), ('wongame.bmp', (30, 48, 289, 196), 100)]
        for name, box, limit in cases:
            value = self.brightest(name, *box)
            self.assertLessEqual(value, limit, '%s text area has a pixel of %d' % (name, value))

    def test_title_has_a_logo(self):
        # Large bright letters above row 110.
        _, _, _, _, pal, rows = self.pictures['title.bmp']
        bright = sum(1 for y in range(0, 110) for v in rows[y] if max(pal[v]) >= 200)
        self.assertGreater(bright, 2000, 'only %d bright pixels above row 110' % bright)

    def test_the_hint_reads_f1_settings_outlined_in_the_top_right_corner(self):
        # In the menu's colour for its other entries, each letter as the game's
        # font draws it, outlined in one dark colour.
        _, _, _, _, pal, rows = self.pictures['title.bmp']
        glyphs = read_font(read_datafile(read(RUN_DIR, 'font.dat'))[0][2])
        ink, x = set(), 0
        for c in 'F1 Settings':
            w, h, shape = glyphs[ord(c)]
            ink |= {(x + gx, gy) for gy in range(h) for gx in range(w) if shape[gy][gx]}
            x += w
        hint = {(x, y) for y in range(240) for x in range(320) if rows[y][x] == 254}
        self.assertTrue(hint, 'no hint')
        dx = min(x for x, _ in hint) - min(x for x, _ in ink)
        dy = min(y for _, y in hint) - min(y for _, y in ink)
        self.assertEqual(hint, {(x + dx, y + dy) for x, y in ink}, 'not "F1 Settings"')
        right, top = max(x for x, _ in hint), dy
        self.assertTrue(310 <= right < 319 and 0 < top <= 4, 'at %d, %d' % (right, top))
        around = {(x + ox, y + oy) for x, y in hint for ox in (-1, 0, 1) for oy in (-1, 0, 1)}
        outline = {rows[y][x] for x, y in around - hint}
        self.assertEqual(len(outline), 1, 'outlined in %s' % sorted(outline))
        dark = outline.pop()
        worst = contrast(pal[254], pal[dark])
        self.assertGreaterEqual(worst, 4.5, 'contrast %.2f' % worst)
        # One pixel wide: nothing beyond it is drawn in the outline's colour.
        beyond = {(x + ox, y + oy) for x, y in around for ox in (-1, 0, 1) for oy in (-1, 0, 1)}
        self.assertFalse({(x, y) for x, y in beyond - around if rows[y][x] == dark},
                         'the outline is wider than a pixel')

    def test_the_seven_alien_kinds_parade_under_the_logo(self):
        # Each kind as sprites.dat holds it (one of its two frames), left to
        # right in the game's order, evenly apart and centred, on one line
        # between the logo and the menu.
        rows = self.pictures['title.bmp'][5]
        names = [row[0] for row in read_sprite_table()]
        objects = read_datafile(read(RUN_DIR, 'sprites.dat'))
        centres = []
        for kind in range(7):
            w, h, sprite = read_bitmap(objects[names.index('alien_%d_%d' % (kind, kind % 2))][2])
            ink = [(x, y, v) for y, line in enumerate(sprite) for x, v in enumerate(line) if v]
            found = [(left, top) for top in range(40, 118 - h) for left in range(320 - w)
                     if all(rows[top + y][left + x] == v for x, y, v in ink)]
            self.assertEqual(len(found), 1, 'alien kind %d found at %s' % (kind, found))
            left, top = found[0]
            centres.append((left + w / 2, top + h / 2))
        xs = [x for x, _ in centres]
        self.assertEqual(xs, sorted(xs), 'not in order: %s' % xs)
        steps = [b - a for a, b in zip(xs, xs[1:])]
        self.assertLessEqual(max(steps) - min(steps), 1, 'not evenly apart: %s' % xs)
        self.assertLessEqual(abs((xs[0] + xs[-1]) / 2 - 159.5), 1, 'not centred: %s' % xs)
        self.assertLessEqual(max(y for _, y in centres) - min(y for _, y in centres), 1,
                             'not on one line: %s' % centres)

    def test_victory_leaves_text_colours_alone(self):
        rows = self.pictures['wongame.bmp'][5]
        used = {v for row in rows for v in row}
        self.assertFalse(used & {254, 255}, 'the picture uses 254/255, which the game overwrites')


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
