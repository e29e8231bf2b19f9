"""The enlarged picture in true colour, on the real binary full screen on a
display larger than the picture (tests/CMakeLists.txt runs this file on
1920x1080 and on 3840x2160): the menu and the cycling high-score table equal
their 1x pictures, taken from the same game on a private 320x240 display;
play shows only the colours the 1x picture has; the black border around the
picture stays black while the table cycles, through a lost ship's flash and
the fades, and across Alt+Enter both ways; and a server that refuses true
colour gets the 8-bit enlarged screen, with a line on standard error."""
import contextlib
import os
import subprocess
import tempfile
import time
import unittest

import harness
import screens
from test_display import display_size, focus, the_mode

# How long the 1x table is watched for the pictures of its colour cycle: a
# few of its 128 steps, so that the enlarged table soon shows one of them.
TABLE_WATCH_SECONDS = 6.0


@contextlib.contextmanager
def on_display(name):
    """Captures, keys and games started inside the block use display `name`."""
    before = os.environ['DISPLAY']
    os.environ['DISPLAY'] = name
    try:
        yield
    finally:
        os.environ['DISPLAY'] = before


@contextlib.contextmanager
def private_display(screen='320x240x24'):
    """A private display, 320x240 unless told otherwise, as tests/support/headless
    makes one."""
    with tempfile.TemporaryFile() as number:
        server = subprocess.Popen(['Xvfb', '-displayfd', str(number.fileno()), '-screen', '0',
                                   screen, '-nolisten', 'tcp', '-noreset', '-r'],
                                  pass_fds=(number.fileno(),), stderr=subprocess.DEVNULL)
        try:
            end = time.monotonic() + harness.DEADLINE
            while True:
                number.seek(0)
                text = number.read().decode()
                if text.endswith('\n'):
                    break
                if time.monotonic() > end or server.poll() is not None:
                    raise RuntimeError('the %s display did not start' % screen)
                time.sleep(0.05)
            yield ':' + text.strip()
        finally:
            server.terminate()
            server.wait()


def rows_of(screen):
    return tuple(tuple(row) for row in screen.rows)


class TrueColour(unittest.TestCase):
    def setUp(self):
        self.size = display_size()
        width, height = self.size
        k = min(width // 320, height // 240)
        self.layout = harness.Layout(k, (width - 320 * k) // 2, (height - 240 * k) // 2)

    def start(self, name, env=None):
        game = harness.Game('true-colour-' + name)
        self.addCleanup(game.stop)
        game.layout = self.layout
        game.start(env=env)
        return game

    def assert_border_black(self, what):
        self.assertEqual(harness.lit_outside(self.layout), 0, 'lit pixels around %s' % what)

    def one_times_pictures(self):
        """The title menu at 1x, and the table's pictures seen over a few seconds."""
        with private_display() as small, on_display(small):
            game = harness.Game('true-colour-1x')
            try:
                game.start()
                reader = screens.MenuReader(game)
                menu = screens.wait_for_menu(game, reader)
                menu_rows = rows_of(game.last_screen)
                screens.choose(game, reader, menu, 3)
                screens.cycling_table(game)
                table = set()
                end = time.monotonic() + TABLE_WATCH_SECONDS
                while time.monotonic() < end:
                    table.add(rows_of(game.capture()))
            finally:
                game.stop()
        return menu_rows, table

    def wait_for_a_table_picture(self, game, table, what):
        game.wait_for(lambda s: screens.high_score_table(s) is not None and rows_of(s) in table,
                      'the table of a 1x picture %s' % what)

    def test_menu_and_cycling_table_equal_their_1x_pictures_on_black(self):
        menu_rows, table = self.one_times_pictures()
        self.assertGreater(len(table), 3, 'the 1x table did not cycle')

        game = self.start('table')
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(rows_of(game.last_screen), menu_rows, 'the menu against its 1x picture')
        self.assert_border_black('the menu')
        self.assertEqual(game.output()[1], '', 'a true-colour screen is no cause for complaint')
        screens.choose(game, reader, menu, 3)
        screens.cycling_table(game)
        # Index 0 cycles with the rings: the border must not follow it.
        seen = set()
        while len(seen) < 4:
            self.wait_for_a_table_picture(game, table, 'while cycling')
            seen.add(rows_of(game.last_screen))
            self.assert_border_black('the cycling table')
        game.screenshot('high_scores_full_screen.png', harness.capture())

        # Alt+Enter to the window and back, the table cycling on.
        width, height = self.size
        fits = 1
        while 10 * 320 * (fits + 1) <= 9 * width and 10 * 240 * (fits + 1) <= 9 * height:
            fits += 1
        for to_window in (True, False):
            wanted = ('window', (320 * fits, 240 * fits)) if to_window else ('full', self.size)
            game.key('alt+Return')
            end = time.monotonic() + harness.DEADLINE
            while True:
                shown = the_mode()
                if shown and (shown[0], shown[2:]) == wanted:
                    break
                if time.monotonic() > end:
                    game.fail('no switch to %r during the table (%r)' % (wanted, shown))
                time.sleep(0.05)
            if to_window:
                focus(shown[1])
                game.layout = harness.Layout(fits, 0, 0)
            else:
                game.layout = self.layout
            self.wait_for_a_table_picture(game, table, 'after Alt+Enter')
        self.assert_border_black('the table after switching back')
        screens.press_until(game, 'space', lambda s: screens.high_score_table(s) is None,
                            'the table')
        screens.wait_for_menu(game, reader, 'the menu after the table')
        self.assert_border_black('the menu after the table')

    def test_play_flash_and_fades_keep_to_the_1x_colours_on_black(self):
        game = self.start('play')
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        palette = set(field.palette.rgb)
        screen = game.wait_for(lambda s: field.playing(s) and s, 'play')
        strange = {v for row in screen.rows for v in row} - palette
        self.assertFalse(strange, 'colours in play that the 1x palette lacks: %s'
                         % sorted('%06x' % v for v in strange))
        self.assert_border_black('play')

        menu = screens.escape_to_menu(game, reader)
        game.write('game.sav', screens.lethal(game.read('game.sav')))
        # The ship's flash, the fade out of play and the story's fade in, watched
        # until the story shows: not one capture may light the border.
        screens.choose(game, reader, menu, 2)
        story = screens.game_over_story(field.palette)
        looks = 0
        end = time.monotonic() + harness.DEADLINE
        while True:
            self.assert_border_black('the lost ship, its fades and the story')
            looks += 1
            if story(game.capture()):
                break
            if time.monotonic() > end:
                game.fail('timed out waiting for the game-over story')
        self.assertGreater(looks, 1, 'the story showed before anything was watched')

    def test_a_server_refusing_true_colour_gets_the_8_bit_screen(self):
        asan = os.environ.get('ASAN_OPTIONS')
        env = dict(os.environ, LD_PRELOAD=os.environ['QUASMOOR_REFUSE_TRUE_COLOUR_LIBRARY'],
                   # The sanitizer's runtime need not come first.
                   ASAN_OPTIONS=(asan + ':' if asan else '') + 'verify_asan_link_order=0')
        refused = ('quasmoor: no 32-bit screen (refused by the test); the enlarged picture is '
                   'shown in 8 bits\n')
        width, height = self.size
        # Every enlargement asks for true colour, the smallest one too; 1x never does.
        cases = [
            ([], self.layout, refused),
            (['--window', '--scale', '2'], harness.Layout(2, 0, 0), refused),
            (['--scale', '1'], harness.Layout(1, (width - 320) // 2, (height - 240) // 2), ''),
        ]
        for args, layout, said in cases:
            with self.subTest(args=' '.join(args)):
                game = harness.Game('true-colour-refused')
                self.addCleanup(game.stop)
                game.layout = layout
                game.start(env=env, args=args)
                reader = screens.MenuReader(game)
                menu = screens.wait_for_menu(game, reader)
                self.assertEqual(menu.highlight, 1)
                self.assertEqual(game.output()[1], said)
                if not args:
                    # The 8-bit screen's border is colour 0, black in the menu's palette.
                    self.assert_border_black('the menu on the 8-bit screen')
                    screens.choose(game, reader, menu, 7)
                    self.assertEqual(game.wait_exit(), 0)
                game.stop()

    def test_a_desktop_without_true_colour_gets_the_8_bit_screen(self):
        width, height = self.size
        with private_display('%dx%dx8' % (width, height)) as eight_bits, on_display(eight_bits):
            game = harness.Game('true-colour-8-bit-desktop')
            try:
                game.start()
                end = time.monotonic() + harness.DEADLINE
                while True:
                    shown = the_mode()
                    if shown and shown[0] == 'full' and shown[2:] == (width, height):
                        break
                    if time.monotonic() > end or game.process.poll() is not None:
                        game.fail('no full screen on the 8-bit desktop: %r' % (game.output(),))
                    time.sleep(0.05)
                self.assertEqual(game.output()[1],
                                 'quasmoor: the desktop has no true colour; the enlarged '
                                 'picture is shown in 8 bits\n')
            finally:
                game.stop()

if __name__ == '__main__':
    harness.main()
