"""What `cmake --install` puts where: the launcher, the program, its data, the menu
entry, the icon at every size and the manual page, and nothing else, for a prefix
with a space and a quote in it and for a staged (DESTDIR) install."""
import gzip
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

import installed
from installed import harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', '..', 'assets', 'tests'))
import asset_files  # noqa: E402  (readers of the generated data files)

EXECUTABLE = ('games/quasmoor', 'lib/games/quasmoor/quasmoor')
ICON_SPRITE_OBJECT = 3  # the first alien kind's first frame in sprites.dat
MENU_ENTRIES = ('Start New Game', 'Continue Game', 'See High Scores', 'Adjust Speed',
                'Start On Level', 'Start With Lives', 'Exit to OS')


def desktop_exec_path(value):
    """The program of a menu entry's Exec value, its quoting undone."""
    value = value.replace('\\\\', '\\')
    if value.startswith('"'):
        if not value.endswith('"') or len(value) < 2:
            raise ValueError('unbalanced quotes in Exec=%s' % value)
        inner, out, escaped = value[1:-1], '', False
        for c in inner:
            if escaped:
                out, escaped = out + c, False
            elif c == '\\':
                escaped = True
            else:
                out += c
        return out.replace('%%', '%')
    if ' ' in value:
        raise ValueError('an unquoted Exec with arguments: %s' % value)
    return value.replace('%%', '%')


def read_png_rgba(path):
    """(width, height, rows of (r, g, b, a), the zlib stream) of an 8-bit RGBA PNG with
    no filters."""
    data = installed.read(path)
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s is not a PNG' % path)
    at, idat, header = 8, b'', None
    while at < len(data):
        length, = struct.unpack_from('>I', data, at)
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        crc, = struct.unpack_from('>I', data, at + 8 + length)
        if zlib.crc32(kind + body) & 0xffffffff != crc:
            raise ValueError('%s: bad CRC in %r' % (path, kind))
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, depth, colour_type = header[:4]
    if (depth, colour_type) != (8, 6):
        raise ValueError('%s: depth %d, colour type %d, not 8-bit RGBA' %
                         (path, depth, colour_type))
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    if len(raw) != stride * height:
        raise ValueError('%s: %d bytes of pixels for %dx%d' % (path, len(raw), width, height))
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError('%s: row %d uses filter %d' % (path, y, line[0]))
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows, idat


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='quasmoor-tree.')
        cls.prefix = os.path.join(cls.root, "prefix with a space and a ' quote")
        installed.install(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_the_prefix_holds_exactly_the_games_files_with_their_modes(self):
        self.assertEqual(installed.files_below(self.prefix), installed.expected_files())
        for relative in installed.expected_files():
            mode = stat.S_IMODE(os.stat(self.path(relative)).st_mode)
            expected = 0o755 if relative in EXECUTABLE else 0o644
            self.assertEqual(oct(mode), oct(expected), 'mode of %s' % relative)
        self.assertEqual(installed.read(self.path(installed.PROGRAM))[:4], b'\x7fELF')
        for name in harness.DATA_FILES:
            self.assertEqual(installed.read(self.path(os.path.join(installed.DATA_DIR, name))),
                             installed.read(os.path.join(installed.run_dir(), name)),
                             'installed %s differs from the built one' % name)

    def test_the_launcher_is_a_posix_shell_script(self):
        launcher = self.path(installed.LAUNCHER)
        self.assertEqual(installed.read(launcher).split(b'\n')[0], b'#!/bin/sh')
        checked = subprocess.run(['sh', '-n', launcher], stderr=subprocess.PIPE, text=True)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        self.assertNotIn(b'@', installed.read(launcher), 'a placeholder left unfilled')

    def test_the_menu_entry_starts_the_installed_launcher_from_the_game_menus(self):
        entry_path = self.path(installed.DESKTOP)
        validator = shutil.which('desktop-file-validate')
        self.assertIsNotNone(validator, 'desktop-file-validate is missing: run '
                             'scripts/setup --tests')
        checked = subprocess.run([validator, entry_path], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        self.assertEqual((checked.returncode, checked.stdout), (0, ''), 'validator')
        entry = installed.desktop_entry(entry_path)
        for key, value in (('Type', 'Application'), ('Name', 'Quasmoor'),
                           ('Icon', 'quasmoor'), ('Terminal', 'false'),
                           ('StartupWMClass', 'Quasmoor')):
            self.assertEqual(entry.get(key), value, key)
        self.assertEqual([c for c in entry['Categories'].split(';') if c],
                         ['Game', 'ArcadeGame'], 'Categories')
        self.assertEqual(desktop_exec_path(entry['Exec']), self.path(installed.LAUNCHER),
                         'Exec')

    def test_the_icon_is_the_first_alien_scaled_by_whole_pixels_on_a_clear_square_deflated(self):
        palette = harness.read_palette_file(self.path(os.path.join(installed.DATA_DIR,
                                                                   'quasmoor.pal')))
        objects = asset_files.read_datafile(installed.read(
            os.path.join(installed.run_dir(), 'sprites.dat')))
        w, h, sprite = asset_files.read_bitmap(objects[ICON_SPRITE_OBJECT][2])
        for size, relative in zip(installed.ICON_SIZES, installed.ICONS):
            with self.subTest(size=size):
                width, height, rows, idat = read_png_rgba(self.path(relative))
                self.assertEqual((width, height), (size, size), 'icon size')
                # Deflated, not stored: bits 1-2 of the first block header give its type.
                self.assertNotEqual((idat[2] >> 1) & 3, 0, 'the pixels are stored uncompressed')
                self.assertLess(os.path.getsize(self.path(relative)), size * size * 4 // 10,
                                'the icon is hardly compressed')
                scale = min(size // w, size // h)
                left, top = (size - w * scale) // 2, (size - h * scale) // 2
                self.assertGreaterEqual(scale, 1)
                for y in range(size):
                    for x in range(size):
                        sx, sy = (x - left) // scale, (y - top) // scale
                        index = sprite[sy][sx] if 0 <= sx < w and 0 <= sy < h and \
                            x >= left and y >= top else 0
                        if index == 0:
                            want = 0
                        else:
                            rgb = palette.rgb[index]
                            want = (rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255)
                        got = rows[y][x]
                        if (index == 0 and got[3] != 0) or (index and got != want):
                            self.fail('%dx%d icon at (%d, %d): expected %r, got %r' %
                                      (size, size, x, y, want, got))

    def test_the_manual_page_is_in_section_6_and_names_keys_menu_and_files(self):
        source = gzip.decompress(installed.read(self.path(installed.MAN_PAGE))).decode()
        self.assertTrue(source.splitlines()[1].startswith('.TH QUASMOOR 6 '), 'the .TH line')
        rendered = subprocess.run(['groff', '-man', '-ww', '-Tutf8', '-P-cbou'],
                                  input=source, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        self.assertEqual(rendered.stderr, '', 'groff warnings')
        text = ' '.join(rendered.stdout.split())
        for heading in ('NAME', 'SYNOPSIS', 'OPTIONS', 'KEYS', 'TITLE MENU', 'FILES',
                        'EXIT STATUS'):
            self.assertIn('\n' + heading + '\n', rendered.stdout, 'section %s' % heading)
        self.assertIn(self.path(installed.DATA_DIR), text, 'the installed data folder')
        for words in ('~/.local/share/quasmoor', 'hiscores.lst', 'game.sav', 'Space',
                      'Esc', 'XDG_DATA_HOME', 'quasmoor [--help | --version]'):
            self.assertIn(words, text)
        program = installed.read(self.path(installed.PROGRAM))
        for label in MENU_ENTRIES:
            self.assertIn(label, text, 'menu entry %r in the manual' % label)
            self.assertIn(label.encode(), program, 'menu entry %r in the game' % label)

    def test_the_appstream_entry_is_valid_and_names_the_menu_entry_command_and_release(self):
        path = self.path(installed.METAINFO)
        validator = shutil.which('appstreamcli')
        self.assertIsNotNone(validator, 'appstreamcli is missing: run scripts/setup --tests')
        checked = subprocess.run([validator, 'validate', '--pedantic', '--no-net', path],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        issues = [line for line in checked.stdout.splitlines() if line[:2] in
                  ('E:', 'W:', 'I:', 'P:')]
        self.assertEqual((checked.returncode, issues), (0, []), checked.stdout)
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.get('type'), 'desktop-application')
        self.assertEqual(component.findtext('id') + '.metainfo.xml', os.path.basename(path))
        self.assertEqual(component.findtext('launchable'), os.path.basename(installed.DESKTOP))
        self.assertEqual(component.findtext('provides/binary'),
                         os.path.basename(installed.LAUNCHER))
        self.assertEqual([c.text for c in component.findall('categories/category')],
                         ['Game', 'ArcadeGame'])
        self.assertEqual(component.find('content_rating').get('type'), 'oars-1.1')
        releases = [(r.get('version'), r.get('date'))
                    for r in component.findall('releases/release')]
        with open(os.path.join(installed.SOURCE_DIR, 'debian', 'changelog')) as f:
            entries = re.findall(r'^quasmoor \(([^)]+)\).*\n(?:(?!^ -- ).*\n)*'
                                 r'^ -- .*  \w\w\w, (\d+ \w\w\w \d{4}) ', f.read(), re.MULTILINE)
        expected = [(version, time.strftime('%Y-%m-%d', time.strptime(day, '%d %b %Y')))
                    for version, day in entries]
        self.assertEqual(releases, expected, 'one release for each changelog entry')
        self.assertEqual(releases[0][0], installed.project_version(), 'the newest release')

    def test_a_staged_install_puts_files_under_destdir_naming_the_final_paths(self):
        stage = installed.temporary_folder(self, 'stage')
        installed.install('/opt/quasmoor-staged', destdir=stage)
        self.assertEqual(installed.files_below(stage),
                         ['opt/quasmoor-staged/' + f for f in installed.expected_files()])
        root = os.path.join(stage, 'opt/quasmoor-staged')
        launcher = installed.read(os.path.join(root, installed.LAUNCHER)).decode()
        self.assertIn("program='/opt/quasmoor-staged/lib/games/quasmoor/quasmoor'\n", launcher)
        self.assertIn("data_dir='/opt/quasmoor-staged/share/games/quasmoor'\n", launcher)
        entry = installed.read(os.path.join(root, installed.DESKTOP)).decode()
        self.assertIn('\nExec=/opt/quasmoor-staged/games/quasmoor\n', entry)


if __name__ == '__main__':
    installed.main()
