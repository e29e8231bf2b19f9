"""quasmoor.pal: 256 entries the game installs as is, with the colours its drawing code names."""
import unittest

from asset_files import contrast, read_palette, run_dir_from_args, shown

RUN_DIR = None


def brightness(c):
    return max(c)


class PaletteTest(unittest.TestCase):
    def setUp(self):
        self.data, self.pal = read_palette(RUN_DIR)

    def test_layout(self):
        self.assertEqual(len(self.data), 1024)
        for i, c in enumerate(self.pal):
            for name, v in zip('rgb', c):
                self.assertLessEqual(v, 63, 'entry %d %s = %d, beyond 0..63' % (i, name, v))

    def test_fixed_roles(self):
        cases = [  # (name, index, expected)
            ('background black', 0, (0, 0, 0)),
            ('text white', 15, (63, 63, 63)),
        ]
        for name, index, expected in cases:
            self.assertEqual(self.pal[index], expected, '%s: entry %d' % (name, index))

    def test_ramps_climb(self):
        # The shots pulse up and down these ramps and the death flash steps down 63..48;
        # the game-over story fades from line 2 (199) to line 6 (195).
        ramps = [('player shot', 39, 47), ('death flash and alien shots', 48, 63),
                 ('game-over story', 195, 199)]
        for name, first, last in ramps:
            values = [sum(self.pal[i]) for i in range(first, last + 1)]
            for i in range(first, last):
                self.assertLess(sum(self.pal[i]), sum(self.pal[i + 1]),
                                '%s: entry %d %s is not darker than %d %s'
                                % (name, i, self.pal[i], i + 1, self.pal[i + 1]))
            self.assertGreaterEqual(brightness(self.pal[last]), 55, name + ' ends dim')
            self.assertGreater(values[-1] - values[0], 60, name + ' barely changes')

    def test_texts_read_on_what_is_behind_them(self):
        # (what, text colour, background colour)
        black = 0
        cases = [('level caption', 31, black), ('pause box text', 15, 18), ('name entry', 15, black),
                 ('settings page, highlighted entry', 31, black),
                 ('settings page, other entries', 15, black),
                 ('settings page, question', 14, black), ('settings page, notes', 8, black)]
        cases += [('game-over story line %d' % (201 - i), i, black) for i in range(195, 200)]
        for what, text, behind in cases:
            ratio = contrast(shown(self.pal[text]), shown(self.pal[behind]))
            self.assertGreaterEqual(ratio, 4.5, '%s: %d on %d, %.2f' % (what, text, behind, ratio))

    def test_roles_stand_apart(self):
        stars = range(16, 26)
        for s in stars:
            self.assertGreater(sum(self.pal[s]), 0, 'star colour %d is black' % s)
            # Stars must not read as shots: every one dimmer than the shots' bright ends.
            self.assertLess(brightness(self.pal[s]), brightness(self.pal[47]) - 20,
                            'star colour %d %s too bright' % (s, self.pal[s]))
        fill, frame, caption = self.pal[18], self.pal[36], self.pal[31]
        self.assertGreater(sum(frame) - sum(fill), 60, 'pause frame 36 does not stand out of 18')
        self.assertGreater(sum(self.pal[15]) - sum(fill), 120, 'white text unreadable on 18')
        self.assertGreaterEqual(brightness(caption), 55, 'level caption 31 is dim')


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
