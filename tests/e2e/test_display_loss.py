"""The display going away under the game: its X server shut down, or its
connection cut from outside (as a window killed by the desktop), on the table,
in play and on the menu, beside busy processes. The game must end promptly,
with status 1 and one line on standard error, and leave its files whole."""
import ctypes
import os
import subprocess
import sys
import tempfile
import time
import unittest

import harness
import screens

RUNS = 10
# Generous for a busy machine; the game itself leaves at its next look at the
# display, a fraction of a second.
PROMPTLY = 5.0


class PrivateDisplay:
    """An X server of the test's own, which the test may shut down."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='quasmoor-e2e-display.')
        read, write = os.pipe()
        self.server = subprocess.Popen(
            # -noreset: without it the server resets as its last client (the
            # look below) goes, and refuses the game connecting meanwhile.
            ['Xvfb', '-displayfd', str(write), '-screen', '0', '320x240x24', '-nolisten', 'tcp',
             '-noreset', '-r'], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        number = b''
        with os.fdopen(read, 'rb') as told:
            while not number.endswith(b'\n'):
                part = told.read(1)
                if not part:
                    raise RuntimeError('Xvfb did not start')
                number += part
        self.name = ':' + number.decode().strip()
        # Told the number, the server may still be making its socket ready on
        # a busy machine: a client is answered before the game starts.
        end = time.monotonic() + harness.DEADLINE
        while subprocess.run(['xwininfo', '-root', '-display', self.name],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
            if time.monotonic() > end:
                raise RuntimeError('Xvfb %s does not answer' % self.name)
            time.sleep(0.05)

    def shut_down(self):
        self.server.terminate()
        self.server.wait(harness.DEADLINE)


def destroy_window(window):
    """Destroys a window from another client, as a desktop's tool may: the
    window goes, its owner's connection stays."""
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError('no display to destroy a window on')
    x11.XDestroyWindow(display, int(window, 0))
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


class DisplayLoss(unittest.TestCase):
    def setUp(self):
        self.busy = [subprocess.Popen([sys.executable, '-c', 'while True: pass'])
                     for _ in range(4)]
        self.addCleanup(self.stop_busy)
        self.display_before = os.environ['DISPLAY']
        self.addCleanup(os.environ.__setitem__, 'DISPLAY', self.display_before)

    def stop_busy(self):
        for process in self.busy:
            process.kill()
            process.wait()

    def reach(self, game, screen):
        reader, field = screens.MenuReader(game), screens.Field(game)
        menu = screens.wait_for_menu(game, reader)
        if screen == 'play':
            # A saved game on the disk, and play going on beside it.
            screens.new_game(game, reader, field, menu)
            menu = screens.escape_to_menu(game, reader)
            screens.continue_game(game, reader, field, menu)
        elif screen == 'table':
            screens.choose(game, reader, menu, 3)
            screens.cycling_table(game)

    def check_end(self, game, what):
        start = time.monotonic()
        status = game.wait_exit(harness.DEADLINE)
        took = time.monotonic() - start
        self.assertEqual(status, 1, what)
        self.assertLess(took, PROMPTLY, what)
        lines = game.output()[1].splitlines()
        self.assertEqual(len(lines), 1, '%s: %r' % (what, lines))
        self.assertRegex(lines[0], r'^quasmoor: .*display.*; the game ends$')
        # Every file the game keeps is whole: the table, and a saved game
        # either emptied or of its full size and readable.
        if os.path.exists(game.path('hiscores.lst')):
            self.assertEqual(len(screens.read_scores(game)), 15, what)
        if os.path.exists(game.path('game.sav')):
            saved = game.read('game.sav')
            if saved:
                harness.parse_saved_game(saved)

    def test_the_server_shut_down_ends_the_game_on_every_screen(self):
        for screen in ('table', 'play', 'menu'):
            for run in range(RUNS):
                with self.subTest(screen=screen, run=run):
                    display = PrivateDisplay()
                    os.environ['DISPLAY'] = display.name
                    game = harness.Game('loss-%s' % screen)
                    try:
                        game.start(env=dict(os.environ))
                        self.reach(game, screen)
                        display.shut_down()
                        self.check_end(game, '%s, run %d' % (screen, run))
                    finally:
                        game.stop()
                        if display.server.poll() is None:
                            display.shut_down()

    def test_a_connection_cut_from_outside_ends_the_game(self):
        for screen in ('menu', 'play'):
            with self.subTest(screen=screen):
                game = harness.Game('cut-%s' % screen)
                self.addCleanup(game.stop)
                game.start()
                self.reach(game, screen)
                window = subprocess.run(['xdotool', 'search', '--name', '^Quasmoor$'],
                                        stdout=subprocess.PIPE, text=True).stdout.split()[0]
                harness.xdotool('windowkill', window)
                self.check_end(game, screen)
                game.stop()

    def test_a_window_destroyed_from_outside_ends_the_game(self):
        # On the menu nothing is drawn while it waits: the wait looks.
        for screen in ('menu', 'play'):
            with self.subTest(screen=screen):
                game = harness.Game('destroyed-%s' % screen)
                self.addCleanup(game.stop)
                game.start(args=['--window'])
                self.reach(game, screen)
                window = subprocess.run(['xdotool', 'search', '--name', '^Quasmoor$'],
                                        stdout=subprocess.PIPE, text=True).stdout.split()[0]
                destroy_window(window)
                self.check_end(game, screen)
                game.stop()


if __name__ == '__main__':
    harness.main()
