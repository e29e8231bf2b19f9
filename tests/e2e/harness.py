"""Runs the real game binary for the end-to-end tests.

Each game runs in a private copy of the run folder, on the display that
tests/support/headless provides; the tests see it through screen captures,
drive it with key events and read the files it writes. Python stdlib only,
with the data-file readers of assets/tests.

The display is bare by default: no window manager, and key repeat off, so a
key held down is one press however long it is held; a test that counts keys
exactly runs there. With QUASMOOR_HEADLESS_DESKTOP set (tests/CMakeLists.txt
does so for test_desktop and a few others) it is a player's desktop instead:
openbox manages the windows, and a key held past 660 ms repeats 25 times a
second, as X sets it. There, key() and tap() stay far below the repeat delay,
and only a hold (key_down, hold_until) repeats.
"""
import argparse
import array
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, os.pardir, 'assets', 'tests'))
import asset_files  # noqa: E402  (the one reader of the game's datafiles)

DATA_FILES = (
    'quasmoor.pal', 'sprites.dat', 'font.dat', 'pop.wav', 'whistle.wav', 'gameover.wav',
    'badshot.wav', 'plunk.wav', 'death.wav', 'title.bmp', 'wongame.bmp',
)
SCREEN_W, SCREEN_H = 320, 240
DEADLINE = 60.0  # seconds; generous, since the machine may be busy

OPTIONS = None


def xdotool(*arguments):
    """Sends key events; what xdotool said goes into the failure."""
    done = subprocess.run(('xdotool',) + arguments, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError('xdotool %s failed: %s' % (' '.join(arguments), done.stderr.strip()))


def preloading(library, environment=None):
    """The environment for a game with the library named by that variable preloaded."""
    environment = dict(os.environ if environment is None else environment)
    asan = environment.get('ASAN_OPTIONS')
    environment.update(LD_PRELOAD=os.environ[library],
                       # The sanitizer's runtime need not come first.
                       ASAN_OPTIONS=(asan + ':' if asan else '') + 'verify_asan_link_order=0')
    return environment


def main():
    """Parses the harness options, then runs the script's unittest cases."""
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument('--game', required=True, help='the game binary')
    parser.add_argument('--run-dir', required=True, help='the folder with the data files')
    parser.add_argument('--screenshots', help='save PNG screenshots into this folder')
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.game = os.path.abspath(OPTIONS.game)
    # A mutation run needs only the first failure.
    failfast = bool(os.environ.get('QUASMOOR_E2E_FAILFAST'))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, failfast=failfast)


# Pictures and palettes ---------------------------------------------------------------

def shown(component):
    """The 8-bit value a palette component (0..63) shows in a capture."""
    return (component << 2) | (component >> 4)


class Palette:
    """256 colours as the capture shows them (0xRRGGBB)."""

    def __init__(self, components):
        self.components = [tuple(c) for c in components]
        self.rgb = [(shown(r) << 16) | (shown(g) << 8) | shown(b) for r, g, b in self.components]


def read_palette_file(path):
    with open(path, 'rb') as f:
        data = f.read(1024)
    return Palette([(data[4 * i] & 63, data[4 * i + 1] & 63, data[4 * i + 2] & 63)
                    for i in range(256)])


class Picture:
    """An 8-bit picture: pixel indices row by row, and its palette."""

    def __init__(self, width, height, pixels, palette):
        self.width, self.height, self.pixels, self.palette = width, height, pixels, palette

    def index(self, x, y):
        return self.pixels[y * self.width + x]

    def shown_rows(self, palette=None):
        """The picture as a capture would show it under a palette: rows of 0xRRGGBB."""
        rgb = (palette or self.palette).rgb
        return [[rgb[i] for i in self.pixels[y * self.width:(y + 1) * self.width]]
                for y in range(self.height)]


def read_bmp(path):
    """Reads an 8-bit BMP (uncompressed or RLE8) as the game's loader does."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] != b'BM':
        raise ValueError('%s is not a BMP file' % path)
    offset, = struct.unpack_from('<I', data, 10)
    info_size, width, height, _, bits, compression = struct.unpack_from('<IiiHHI', data, 14)
    colours, = struct.unpack_from('<I', data, 46)
    if bits != 8:
        raise ValueError('%s has %d bits per pixel' % (path, bits))
    colours = colours or 256
    start = 14 + info_size
    components = [(data[start + 4 * i + 2] >> 2, data[start + 4 * i + 1] >> 2,
                   data[start + 4 * i] >> 2) for i in range(colours)]
    components += [(0, 0, 0)] * (256 - colours)
    rows, bottom_up = abs(height), height > 0
    pixels = bytearray(width * rows)
    if compression == 0:
        stride = (width + 3) & ~3
        for r in range(rows):
            y = rows - 1 - r if bottom_up else r
            line = data[offset + r * stride:offset + r * stride + width]
            pixels[y * width:y * width + len(line)] = line
    elif compression == 1:
        x, r, i = 0, 0, offset
        while i + 1 < len(data) and r < rows:
            count, value = data[i], data[i + 1]
            i += 2
            if count:
                for _ in range(count):
                    y = rows - 1 - r if bottom_up else r
                    if x < width:
                        pixels[y * width + x] = value
                    x += 1
            elif value == 0:
                x, r = 0, r + 1
            elif value == 1:
                break
            elif value == 2:
                x, r, i = x + data[i], r + data[i + 1], i + 2
            else:
                for k in range(value):
                    y = rows - 1 - r if bottom_up else r
                    if x < width:
                        pixels[y * width + x] = data[i + k]
                    x += 1
                i += value + (value & 1)
    else:
        raise ValueError('%s uses compression %d' % (path, compression))
    return Picture(width, rows, bytes(pixels), Palette(components))


def bmp_bytes(width, height, pixels, palette_components):
    """An uncompressed 8-bit BMP, as the game's own save writes one."""
    stride = (width + 3) & ~3
    image = b''.join(bytes(pixels[y * width:(y + 1) * width]) + b'\0' * (stride - width)
                     for y in range(height - 1, -1, -1))
    table = b''.join(bytes((b << 2, g << 2, r << 2, 0)) for r, g, b in palette_components)
    offset = 14 + 40 + len(table)
    header = b'BM' + struct.pack('<IHHI', offset + len(image), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(image), 2835, 2835,
                       256, 0)
    return header + info + table + image


def write_png(path, width, height, rows):
    """Writes rows of 0xRRGGBB values as an RGB PNG."""
    raw = b''.join(b'\0' + b''.join(struct.pack('>I', v)[1:] for v in row) for row in rows)

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        out.write(chunk(b'IEND', b''))


def datafile_bitmaps(path):
    """Each object of an unpacked datafile: (width, height, rows of palette
    indices) for a bitmap, None for any other kind."""
    with open(path, 'rb') as f:
        objects = asset_files.read_datafile(f.read())
    return [asset_files.read_bitmap(body) if kind == 'BMP ' else None
            for kind, _, body in objects]


# The saved game ----------------------------------------------------------------------

SAVED_INTEGERS = ('level', 'lives', 'columns', 'rows', 'score', 'player_x', 'player_y',
                  'player_frame', 'shots_in_flight', 'march_direction', 'fire_odds',
                  'march_period')
ENEMY_FIELDS = ('x', 'y', 'w', 'h', 'sprite_base', 'frame', 'cooldown', 'alive')
SHOT_FIELDS = ('x', 'y', 'length', 'colour', 'colour_rising', 'active')
SAVED_ARRAYS = (('enemies', 100, ENEMY_FIELDS), ('player_shots', 10, SHOT_FIELDS),
                ('enemy_shots', 100, SHOT_FIELDS))
SAVED_GAME_SIZE = 5888


def parse_saved_game(data):
    """"game.sav" as a dict of its fields; the arrays as lists of dicts."""
    if len(data) != SAVED_GAME_SIZE:
        raise ValueError('a saved game of %d bytes' % len(data))
    values = iter(struct.unpack('<1472i', data))
    state = {name: next(values) for name in SAVED_INTEGERS}
    for name, count, fields in SAVED_ARRAYS:
        state[name] = [{field: next(values) for field in fields} for _ in range(count)]
    return state


def saved_game_bytes(state):
    values = [state.get(name, 0) for name in SAVED_INTEGERS]
    for name, count, fields in SAVED_ARRAYS:
        entries = state.get(name, [])
        for n in range(count):
            entry = entries[n] if n < len(entries) else {}
            values += [entry.get(field, 0) for field in fields]
    return struct.pack('<1472i', *values)


# Screen captures ---------------------------------------------------------------------

class Screen:
    """One capture of the whole display: rows of 0xRRGGBB values."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def region(self, x1, y1, x2, y2):
        """The pixels of a rectangle, corners included, as a tuple of row tuples."""
        return tuple(tuple(self.rows[y][x1:x2 + 1]) for y in range(y1, y2 + 1))

    def count(self, x1, y1, x2, y2, values):
        values = set(values)
        return sum(1 for y in range(y1, y2 + 1) for v in self.rows[y][x1:x2 + 1] if v in values)


def capture_words():
    """Captures the root window: (width, height, pixels as 32-bit words, words per line)."""
    # xwd gives up when a window goes away while it reads the screen (a game
    # ending, a mode switching); the next capture sees the screen as it is now.
    for _ in range(3):
        done = subprocess.run(['xwd', '-root', '-silent'], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
        if done.returncode == 0:
            break
        time.sleep(0.05)
    else:
        raise RuntimeError('xwd failed three times: %s' % done.stderr.decode(errors='replace'))
    data = done.stdout
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height, bits, line_bytes, colours = (
        fields[0], fields[4], fields[5], fields[11], fields[12], fields[19])
    if bits not in (24, 32) or fields[7] != 0:
        raise RuntimeError('unexpected capture format: %d bits per pixel' % bits)
    base = header_size + 12 * colours
    if bits == 32:
        pixels = bytearray(data[base:base + line_bytes * height])
        pixels[3::4] = bytes(len(pixels) // 4)  # the pad byte above red, green and blue
    else:
        # Three bytes a pixel (as the server sends a display with a window of
        # the game's own colours): widened to four, lines unpadded.
        pixels = bytearray(4 * width * height)
        for y in range(height):
            line = data[base + y * line_bytes:base + y * line_bytes + 3 * width]
            out = 4 * width * y
            for channel in range(3):
                pixels[out + channel:out + 4 * width:4] = line[channel::3]
        line_bytes = 4 * width
    words = array.array('I')
    words.frombytes(pixels)
    if sys.byteorder != 'little':
        words.byteswap()
    return width, height, words, line_bytes // 4


def capture():
    """Captures the root window, which on the 320x240 display is the game picture."""
    width, height, words, per_line = capture_words()
    rows = [list(words[y * per_line:y * per_line + width]) for y in range(height)]
    return Screen(width, height, rows)


class Layout:
    """Where the game's picture lies on a larger display: enlarged `scale`
    times, its top-left corner at (left, top)."""

    def __init__(self, scale, left, top):
        self.scale, self.left, self.top = scale, left, top

    def __repr__(self):
        return 'Layout(%d, %d, %d)' % (self.scale, self.left, self.top)


def capture_scaled(layout):
    """Captures the display and scales the picture down to 320x240: returns
    (the picture as a Screen, None), or (None, the first game pixel that is not
    a solid block of one colour)."""
    width, height, words, per_line = capture_words()
    k = layout.scale
    rows = []
    for y in range(SCREEN_H):
        first = (layout.top + y * k) * per_line + layout.left
        line = words[first:first + SCREEN_W * k]
        if len(line) != SCREEN_W * k:
            return None, 'row %d lies off the display' % y
        for copy in range(1, k):
            start = first + copy * per_line
            if words[start:start + SCREEN_W * k] != line:
                return None, 'game row %d: its screen rows differ' % y
        row = list(line[::k])
        if k > 1:
            for step in range(1, k):
                if list(line[step::k]) != row:
                    x = next(x for x in range(SCREEN_W) if line[x * k + step] != row[x])
                    return None, 'game pixel (%d, %d) is not one colour' % (x, y)
        rows.append(row)
    return Screen(SCREEN_W, SCREEN_H, rows), None


def lit_outside(layout):
    """Pixels that are not black outside the picture's rectangle on the display."""
    width, height, words, per_line = capture_words()
    right = layout.left + SCREEN_W * layout.scale
    bottom = layout.top + SCREEN_H * layout.scale
    lit = 0
    for y in range(height):
        line = words[y * per_line:y * per_line + width]
        if layout.top <= y < bottom:
            lit += sum(1 for v in line[:layout.left] if v) + sum(1 for v in line[right:] if v)
        else:
            lit += width - line.count(0)
    return lit


def window_identities():
    """(WM_CLASS, WM_NAME) of each top-level window on the display, as xprop reads
    them: the class a pair of texts, either part None when the window has none."""
    tree = subprocess.run(['xwininfo', '-root', '-children'], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    ids = [line.split()[0] for line in tree.splitlines()
           if line.strip().startswith('0x')]
    found = []
    for window in ids:
        shown_props = subprocess.run(['xprop', '-id', window, '-notype', 'WM_CLASS', 'WM_NAME'],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True).stdout
        props = {}
        for line in shown_props.splitlines():
            name, _, value = line.partition(' = ')
            if value:
                props[name.strip()] = [part.strip().strip('"') for part in value.split('", "')]
        window_class = tuple(props['WM_CLASS']) if 'WM_CLASS' in props else None
        found.append((window_class, props['WM_NAME'][0] if 'WM_NAME' in props else None))
    return found


# The game process ---------------------------------------------------------------------

class Game:
    """One run of the real binary in its own folder."""

    def __init__(self, name, omit=(), files=None):
        """Copies the data files (less those omitted) into a fresh folder; files
        maps further file names to the bytes to write there before the start."""
        self.name = name
        self.folder = tempfile.mkdtemp(prefix='quasmoor-e2e-%s.' % name)
        for data_file in DATA_FILES:
            if data_file not in omit:
                shutil.copy(os.path.join(OPTIONS.run_dir, data_file), self.folder)
        for file_name, content in (files or {}).items():
            self.write(file_name, content)
        self.process = None
        self.layout = None  # set for a game shown enlarged on a larger display
        self.message_log = os.environ.get('QUASMOOR_MESSAGE_LOG')
        self.last_screen = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def path(self, file_name):
        return os.path.join(self.folder, file_name)

    def write(self, file_name, content):
        with open(self.path(file_name), 'wb') as out:
            out.write(content)

    def read(self, file_name):
        with open(self.path(file_name), 'rb') as source:
            return source.read()

    def start(self, env=None, args=()):
        if self.message_log and os.path.exists(self.message_log):
            os.remove(self.message_log)
        if self.process:
            self.stdout.close()
            self.stderr.close()
        self.stdout = open(self.path('stdout.txt'), 'wb')
        self.stderr = open(self.path('stderr.txt'), 'wb')
        self.process = subprocess.Popen([OPTIONS.game] + list(args), cwd=self.folder, env=env,
                                        stdout=self.stdout, stderr=self.stderr)
        return self

    def output(self):
        self.stdout.flush()
        self.stderr.flush()
        return self.read('stdout.txt').decode(errors='replace'), \
            self.read('stderr.txt').decode(errors='replace')

    def message(self):
        """The text of the last message box, or None when none was shown."""
        if self.message_log and os.path.exists(self.message_log):
            with open(self.message_log, encoding='utf-8', errors='replace') as f:
                return f.read()
        return None

    def wait_exit(self, timeout=DEADLINE):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.fail('the game did not end')

    def stop(self):
        """Ends the game if it still runs, and removes its folder."""
        self.stop_process()
        if self.process:
            self.stdout.close()
            self.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def stop_process(self):
        """Ends the game if it still runs, keeping its folder for another start."""
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def fail(self, what):
        """Raises an assertion with the last capture saved for a look."""
        note = ''
        if self.last_screen is not None:
            shot = os.path.join(tempfile.gettempdir(), 'quasmoor-e2e-%s-failure.png' % self.name)
            write_png(shot, self.last_screen.width, self.last_screen.height,
                      self.last_screen.rows)
            note = ' (last screen: %s)' % shot
        status = self.process.poll() if self.process else None
        if status is not None:
            note += ' (the game ended with status %s; stderr: %r)' % (status, self.output()[1])
        raise AssertionError(what + note)

    # Waiting for what the screen shows.

    def capture(self):
        """The game's picture at 320x240: the display, or the enlarged picture
        scaled down when a layout is set, each game pixel checked to be a solid
        block (a capture taken while a picture is being sent is taken again)."""
        if self.layout is None:
            self.last_screen = capture()
            return self.last_screen
        for _ in range(5):
            screen, fault = capture_scaled(self.layout)
            if screen:
                self.last_screen = screen
                return screen
        self.fail('the picture at %r is not enlarged whole: %s' % (self.layout, fault))

    def wait_for(self, look, what, timeout=DEADLINE):
        """Captures until look(screen) gives a true value, and returns it."""
        end = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                self.fail('the game ended while waiting for %s' % what)
            screen = self.capture()
            seen = look(screen)
            if seen:
                return seen
            if time.monotonic() > end:
                self.fail('timed out waiting for %s' % what)

    def wait_for_window(self, timeout=DEADLINE, size='320x240'):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.process.poll() is not None:
                return False
            tree = subprocess.run(['xwininfo', '-root', '-tree'], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True).stdout
            if ' %s+' % size in tree:
                return True
            time.sleep(0.05)
        self.fail('the game window did not appear')

    def screenshot(self, name, screen=None):
        """Saves a PNG for the README when --screenshots is given."""
        if OPTIONS.screenshots:
            screen = screen or self.last_screen
            os.makedirs(OPTIONS.screenshots, exist_ok=True)
            write_png(os.path.join(OPTIONS.screenshots, name), screen.width, screen.height,
                      screen.rows)

    # Keys. The full-screen game grabs the keyboard, so no focus is needed.

    def key(self, *names):
        """Presses and releases keys, as the screens that wait with readkey see them."""
        xdotool('key', '--delay', '20', *names)

    def key_down(self, name):
        xdotool('keydown', name)

    def key_up(self, name):
        xdotool('keyup', name)

    def tap(self, name):
        """Holds a key for about a frame of play: a nudge of the ship."""
        xdotool('keydown', name, 'sleep', '0.01', 'keyup', name)

    def hold_until(self, name, look, what, timeout=DEADLINE):
        """Holds a key down, as play samples keys once a frame, until look(screen)
        gives a value; releases it and returns that value."""
        self.key_down(name)
        try:
            return self.wait_for(look, what, timeout)
        finally:
            self.key_up(name)
