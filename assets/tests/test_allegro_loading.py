"""The generated files through Allegro's own loaders (load_datafile, load_sample, load_bmp),
as the game will load them: the generator's --inspect mode prints what Allegro returned."""
import os
import subprocess
import unittest

from asset_files import run_dir_from_args

RUN_DIR = None


def inspect(run_dir):
    tool = os.path.join(os.path.dirname(run_dir), 'assets', 'quasmoor_assets')
    out = subprocess.run([tool, '--inspect', run_dir], check=True, capture_output=True,
                         text=True).stdout
    facts = {}
    for line in out.splitlines():
        key, _, value = line.partition(' ')
        facts[key] = value
    return facts


class AllegroLoadingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.facts = inspect(RUN_DIR)

    def expect(self, key, expected):
        self.assertEqual(self.facts.get(key), expected, key)

    def test_sprites(self):
        self.expect('sprites.loaded', '1')
        self.assertGreaterEqual(int(self.facts['sprites.count']), 31)
        for i in range(31):
            self.expect('sprites.%d.type' % i, 'bitmap')
            self.expect('sprites.%d.depth' % i, '8')
        self.expect('sprites.28.size', '23 25')
        self.expect('sprites.0.size', '20 20')

    def test_font(self):
        self.expect('font.loaded', '1')
        self.expect('font.type', 'font')
        self.expect('font.mono', '1')
        self.expect('font.range', '32 126')
        self.assertLessEqual(int(self.facts['font.height']), 10)
        self.assertLessEqual(int(self.facts['font.widest_story_line']), 300)
        # A glyph drawn in colour 15 paints only colour 15.
        ink = int(self.facts['font.ink_W'])
        self.assertGreater(ink, 8)
        self.expect('font.ink_W_colour15', str(ink))

    def test_sounds(self):
        for name in ('pop', 'whistle', 'gameover', 'badshot', 'plunk', 'death'):
            self.expect(name + '.loaded', '1')
            self.assertIn(self.facts[name + '.bits'], ('8', '16'), name)
            self.expect(name + '.stereo', '0')
            self.assertGreater(int(self.facts[name + '.len']), 1000, name)

    def test_pictures(self):
        for name in ('title', 'wongame'):
            self.expect(name + '.loaded', '1')
            self.expect(name + '.size', '320 240')
            self.expect(name + '.depth', '8')
        # load_bmp hands the game the palette the menu colours come from.
        entries = [self.facts['title.pal.%d' % i] for i in (253, 254, 255)]
        self.assertEqual(len(set(entries)), 3, entries)


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
