"""The generator stops the build, naming the file and the fault, when hand-edited art is
broken, rather than shipping data the game would draw wrongly, and when a file it makes
cannot be written whole; intact art builds all files."""
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import unittest

from asset_files import run_dir_from_args

RUN_DIR = None
ART_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'art')
OUTPUTS = ['quasmoor.pal', 'sprites.dat', 'font.dat', 'pop.wav', 'whistle.wav', 'gameover.wav',
           'badshot.wav', 'plunk.wav', 'death.wav', 'title.bmp', 'wongame.bmp']


def grid_rows(text, name):
    """Index of the first and one past the last row of the grid NAME in an art file."""
    lines = text.split('\n')
    start = next(i for i, l in enumerate(lines) if l.split()[:2] in (['sprite', name],
                                                                     ['glyph', name])) + 1
    end = start
    while end < len(lines) and lines[end].strip():
        end += 1
    return lines, start, end


def widen_rows(text, name, extra):
    lines, start, end = grid_rows(text, name)
    for i in range(start, end):
        lines[i] += '.' * extra
    return '\n'.join(lines)


def change_row(text, name, row, new):
    lines, start, _ = grid_rows(text, name)
    lines[start + row] = new(lines[start + row])
    return '\n'.join(lines)


def delete_grid(text, name):
    lines, start, end = grid_rows(text, name)
    del lines[start - 1:end + 1]
    return '\n'.join(lines)


def drop_row(text, name):
    lines, start, end = grid_rows(text, name)
    del lines[end - 1]
    return '\n'.join(lines)


# (case, file, change to its text, words the error must hold)
CASES = [
    ('ragged row', 'aliens.txt', lambda t: change_row(t, 'alien_3_0', 2, lambda r: r + '.'),
     'aliens.txt:'),
    ('colour not in legend', 'ship.txt',
     lambda t: change_row(t, 'ship_0', 3, lambda r: 'Z' + r[1:]),
     "'Z' is not in the legend"),
    ('sprite missing', 'aliens.txt', lambda t: t.replace('sprite alien_5_1', 'sprite alien_5_x'),
     'no sprite named alien_5_1'),
    ('alien too wide for its column', 'aliens.txt', lambda t: widen_rows(t, 'alien_2_0', 2),
     'alien_2_0 is 28x'),
    ('frames of one kind differ', 'aliens.txt', lambda t: drop_row(t, 'alien_1_1'),
     'alien_1_0 and alien_1_1 differ in size'),
    ('digit unlike the blank', 'digits.txt', lambda t: drop_row(t, 'digit_7'),
     'digit_7 differs in size'),
    ('glyph missing', 'font.txt', lambda t: delete_grid(t, 'Q'), 'no glyph for character 81'),
    ('glyph defined twice', 'font.txt', lambda t: t.replace('glyph Q\n', 'glyph space\n'),
     'glyph:32 is defined twice'),
    ('glyph too tall', 'font.txt', lambda t: change_row(t, 'k', 9, lambda r: r + '\n' + r),
     'glyph 107 is not 10 rows high'),
    ('palette beyond 63', 'palette.txt',
     lambda t: t.replace('set  15    63 63 63', 'set 15 64 0 0'),
     'colour components run 0..63'),
]


class GeneratorGuardsTest(unittest.TestCase):
    def setUp(self):
        self.tool = os.path.join(os.path.dirname(RUN_DIR), 'assets', 'quasmoor_assets')
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)

    def generate(self, change=None):
        art = os.path.join(self.work, 'art')
        out = os.path.join(self.work, 'out')
        shutil.rmtree(art, ignore_errors=True)
        shutil.rmtree(out, ignore_errors=True)
        shutil.copytree(ART_DIR, art)
        os.mkdir(out)
        if change:
            name, edit = change
            path = os.path.join(art, name)
            with open(path) as f:
                text = f.read()
            changed = edit(text)
            self.assertNotEqual(changed, text, 'the case did not change ' + name)
            with open(path, 'w') as f:
                f.write(changed)
        result = subprocess.run([self.tool, art, out], capture_output=True, text=True)
        return result, out

    def test_intact_art_builds_every_file(self):
        result, out = self.generate()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(out)), sorted(OUTPUTS))

    def test_broken_art_stops_the_build(self):
        for case, name, edit, words in CASES:
            with self.subTest(case=case):
                result, _ = self.generate((name, edit))
                self.assertEqual(result.returncode, 1, '%s: exit %d, stderr %r'
                                 % (case, result.returncode, result.stderr))
                self.assertIn(words, result.stderr, case)

    def test_an_icon_that_cannot_be_drawn_stops_the_build(self):
        art = os.path.join(self.work, 'art')
        shutil.copytree(ART_DIR, art)
        aliens = os.path.join(art, 'aliens.txt')
        with open(aliens) as f:
            text = f.read()
        self.assertIn('sprite alien_0_0 ', text)
        with open(aliens, 'w') as f:
            f.write(text.replace('sprite alien_0_0 ', 'sprite alien_0_x '))
        out = os.path.join(self.work, 'icon')
        # (case, arguments, words the error must hold)
        cases = [
            ("the icon's sprite missing", ['--icon-pixels', art, '48', out + '.h'],
             "the icon's sprite alien_0_0 is missing"),
            ('a size smaller than the sprite', ['--icon', ART_DIR, '8', out + '.png'],
             'an icon of 8 pixels cannot hold the sprite'),
        ]
        for case, arguments, words in cases:
            with self.subTest(case=case):
                result = subprocess.run([self.tool] + arguments, capture_output=True, text=True)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(words, result.stderr)
                self.assertFalse(os.path.exists(arguments[-1]), 'a file was written')

    def test_a_file_that_cannot_be_written_stops_the_build(self):
        """A folder missing, a folder where a file should go, a disk that fills up
        (a file size limit): exit 1, naming the file."""
        out = os.path.join(self.work, 'out')
        os.mkdir(out)
        os.mkdir(os.path.join(out, 'death.wav'))
        header = os.path.join(self.work, 'icon.h')
        missing = os.path.join(self.work, 'missing', 'icon.h')
        # (case, arguments, file size limit in bytes or None, the file named)
        cases = [
            ("a folder in a sound's place", [ART_DIR, out], None, out + '/death.wav'),
            ('the disk full at the longest sound', [ART_DIR, self.work], 14000,
             self.work + '/gameover.wav'),
            ("the window icon's folder missing", ['--icon-pixels', ART_DIR, '48', missing], None,
             missing),
            ('the disk full under the window icon', ['--icon-pixels', ART_DIR, '48', header], 1000,
             header),
        ]
        for case, arguments, limit, named in cases:
            with self.subTest(case=case):
                def limited():
                    if limit is not None:
                        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                result = subprocess.run([self.tool] + arguments, capture_output=True, text=True,
                                        preexec_fn=limited)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn('cannot write ' + named, result.stderr)


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
