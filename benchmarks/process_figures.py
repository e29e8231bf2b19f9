"""Whole-process figures of the real game under the headless X server: time
from start to the title picture, peak resident memory, and CPU time per
minute in play and on the screens that wait for a key, of the game and of
the X server that shows it.

    tests/support/headless python3 benchmarks/process_figures.py \\
        --game build/run/quasmoor --run-dir build/run [--seconds 10] [-- GAME OPTIONS]

On a display larger than 320x240 (QUASMOOR_HEADLESS_SCREEN) the game shows its
picture enlarged; the options after -- (--window, --scale N) are the game's.

Python stdlib only; drives the game with the end-to-end tests' harness.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import harness  # noqa: E402
import screens  # noqa: E402

TICKS = os.sysconf('SC_CLK_TCK')


def thread_cpu_seconds(pid):
    """CPU seconds of each thread of the process, by thread id: the scheduler's
    nanosecond count where the kernel keeps one, else the 10 ms ticks of stat."""
    seconds = {}
    for tid in os.listdir('/proc/%d/task' % pid):
        task = '/proc/%d/task/%s/' % (pid, tid)
        try:
            with open(task + 'schedstat') as f:
                seconds[int(tid)] = int(f.read().split()[0]) / 1e9
            continue
        except OSError:
            pass
        try:
            with open(task + 'stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue  # a thread that ended in between
        seconds[int(tid)] = (int(fields[11]) + int(fields[12])) / TICKS
    return seconds


def peak_resident_kib(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return None


def x_server_pid():
    """The Xvfb that tests/support/headless started beside this script."""
    parent = os.getppid()
    with open('/proc/%d/task/%d/children' % (parent, parent)) as f:
        for child in f.read().split():
            with open('/proc/%s/comm' % child) as comm:
                if comm.read().strip() == 'Xvfb':
                    return int(child)
    raise RuntimeError('no Xvfb beside this script: run it through tests/support/headless')


class Sampler:
    """CPU seconds per minute of wall time while the game sits in one state:
    the game's threads, its main thread, and the X server's."""

    def __init__(self, game, seconds):
        self.game, self.seconds, self.rows = game, seconds, []
        self.server = x_server_pid()

    def sample(self, name, note=''):
        pid = self.game.process.pid
        before, start = thread_cpu_seconds(pid), time.monotonic()
        server_before = sum(thread_cpu_seconds(self.server).values())
        time.sleep(self.seconds)
        after, wall = thread_cpu_seconds(pid), time.monotonic() - start
        server = sum(thread_cpu_seconds(self.server).values()) - server_before
        used = {tid: after[tid] - before.get(tid, 0) for tid in after}
        main = used.get(pid, 0)
        total = sum(used.values())
        self.rows.append((name, total * 60 / wall, main * 60 / wall, server * 60 / wall, note))


def display_size():
    info = subprocess.run(['xwininfo', '-root'], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    return (int(re.search(r'Width: (\d+)', info).group(1)),
            int(re.search(r'Height: (\d+)', info).group(1)))


def layout_for(game_options):
    """Where the game puts its picture on this display with these options, and
    the size of the window that shows it."""
    width, height = display_size()
    windowed = '--window' in game_options
    if windowed:
        fits = 1
        while 10 * 320 * (fits + 1) <= 9 * width and 10 * 240 * (fits + 1) <= 9 * height:
            fits += 1
    else:
        fits = max(1, min(width // 320, height // 240))
    scale = fits
    if '--scale' in game_options:
        scale = min(fits, int(game_options[game_options.index('--scale') + 1]))
    if windowed:
        return harness.Layout(scale, 0, 0), (320 * scale, 240 * scale)
    if scale == 1:
        return harness.Layout(1, (width - 320) // 2, (height - 240) // 2), (320, 240)
    return (harness.Layout(scale, (width - 320 * scale) // 2, (height - 240 * scale) // 2),
            (width, height))


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as its destroy function."""
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong),
                ('obdata', ctypes.c_void_p), ('create_image', ctypes.c_void_p),
                ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class PictureProbe:
    """Reads every eighth row of the picture from the root window straight
    from the server: a capture through xwd and Python takes up to half a
    second on a large display, far too coarse to time the first picture or a
    fade, and reading the whole picture would keep the server from the game."""

    def __init__(self, layout):
        self.x = ctypes.CDLL(ctypes.util.find_library('X11'))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                     ctypes.c_ulong, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        self.root = self.x.XDefaultRootWindow(self.display)
        self.rows = [(layout.left, layout.top + y * layout.scale, 320 * layout.scale, 1)
                     for y in range(0, 240, 8)]

    def pixels(self):
        """The rows' bytes, or None while the server cannot give them."""
        data = []
        for row in self.rows:
            image = self.x.XGetImage(self.display, self.root, *row, 0xffffffff, 2)  # ZPixmap
            if not image:
                return None
            head = image.contents
            data.append(ctypes.string_at(head.data, head.bytes_per_line * head.height))
            head.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        time.sleep(0.002)
        return b''.join(data)

    def wait_for_first_picture(self, process):
        """Polls until anything but black shows in the picture: the title
        begins to fade in. Returns the time it was seen."""
        end = time.monotonic() + harness.DEADLINE
        while time.monotonic() < end and process.poll() is None:
            data = self.pixels()
            if data and data.strip(b'\0'):
                return time.monotonic()
        raise RuntimeError('no picture showed')

    def wait_until_still(self, settle=1.0):
        """Polls until the picture has not changed for `settle` seconds;
        returns the time of its last change."""
        last, changed = self.pixels(), time.monotonic()
        while time.monotonic() - changed < settle:
            now = self.pixels()
            if now != last:
                last, changed = now, time.monotonic()
        return changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--game', required=True)
    parser.add_argument('--run-dir', required=True)
    parser.add_argument('--seconds', type=float, default=10.0, help='length of each CPU sample')
    parser.add_argument('game_options', nargs='*', help='the game\'s own options, after --')
    options = parser.parse_args()
    options.game = os.path.abspath(options.game)
    options.screenshots = None
    harness.OPTIONS = options

    # Scores that any finished game beats, so that it asks for a name.
    lowest = screens.write_scores([('Nobody', -1)] * 15)
    with harness.Game('figures', files={'hiscores.lst': lowest}) as game:
        reader = screens.MenuReader(game)
        layout, window_size = layout_for(options.game_options)
        start = time.monotonic()
        game.start(args=options.game_options)
        # Until the window is mapped the capture shows the server's own root.
        game.wait_for_window(size='%dx%d' % window_size)
        window_shown = time.monotonic() - start
        if layout.scale > 1 or layout.left or layout.top:
            game.layout = layout
        if '--window' in options.game_options:
            window = subprocess.run(['xdotool', 'search', '--class', 'Quasmoor'], check=True,
                                    stdout=subprocess.PIPE, text=True).stdout.split()
            for candidate in window:
                subprocess.run(['xdotool', 'windowfocus', '--sync', candidate],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        probe = PictureProbe(layout)
        first_shown = probe.wait_for_first_picture(game.process) - start
        menu_shown = probe.wait_until_still() - start
        menu = screens.wait_for_menu(game, reader)

        sampler = Sampler(game, options.seconds)
        sampler.sample('title menu', 'waits for a key')

        screens.choose(game, reader, menu, 3)
        screens.cycling_table(game)
        sampler.sample('high-score table', 'palette cycled by set_palette()')
        game.key('space')
        menu = screens.wait_for_menu(game, reader, 'the menu after the table')

        field = screens.Field(game)
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        sampler.sample('level caption', 'waits for a key')
        game.key('Return')
        game.wait_for(field.playing, 'play to begin')
        sampler.sample('play, 7 ms delay', 'no keys held; the aliens fire')

        game.hold_until('p', field.pause_box, 'the pause box')
        sampler.sample('pause box', 'waits for a key')
        game.key('space')

        # A game that ends soon (level 8, one ship), for the last pages.
        game.hold_until('Escape', reader, 'the menu after ESC')
        menu = screens.wait_for_menu(game, reader)
        menu = screens.set_a_quick_game(game, reader, menu)
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        game.key('Return')
        story = screens.game_over_story(field.palette)
        # Out from under the first bunker, where the aliens' shots find the ship.
        game.hold_until('Right', lambda s: story(s) or (field.ship_left(s) or 0) >= 52,
                        'the ship out in the open')
        game.wait_for(story, 'the game-over story', 300)
        sampler.sample('game-over page', 'waits for a key')
        game.key('Return')
        game.wait_for(screens.name_entry(field.palette), 'the name entry')
        sampler.sample('name entry', 'waits for a key')
        game.key('Return')
        screens.cycling_table(game)
        game.key('space')
        screens.wait_for_menu(game, reader, 'the menu after the game')

        peak = peak_resident_kib(game.process.pid)

    width, height = display_size()
    print('Whole process, under Xvfb at %dx%d, the picture %dx at (%d, %d)%s (%g s per sample)'
          % (width, height, layout.scale, layout.left, layout.top,
             ' in a window' if '--window' in options.game_options else '', options.seconds))
    print('  window mapped after start             %6.2f s' % window_shown)
    print('  first picture on screen after start   %6.2f s' % first_shown)
    print('  title menu fully shown after start    %6.2f s (its fade-in %.2f s)'
          % (menu_shown, menu_shown - first_shown))
    print('  peak resident memory                  %6.1f MiB' % (peak / 1024.0))
    print('  CPU seconds per minute (all threads / main thread / X server; game + server):')
    for name, total, main_thread, server, note in sampler.rows:
        print('    %-20s %6.2f / %6.2f / %6.2f; %6.2f   %s'
              % (name, total, main_thread, server, total + server, note))


if __name__ == '__main__':
    main()
