"""Start-up of the real binary: the failures it reports, with their messages and
exit status, and a clean start that reaches the title menu."""
import os
import time
import unittest

import harness
import screens


def palette_bytes(size):
    data = open(os.path.join(harness.OPTIONS.run_dir, 'quasmoor.pal'), 'rb').read()
    return (data + b'\x3f' * size)[:size]


preloading = harness.preloading


# name, data files left out, files written in their place, and what the message
# box says: its exact first line, or a name that it must mention.
FAILURES = [
    ('palette of 1023 bytes', (), {'quasmoor.pal': lambda: palette_bytes(1023)},
     'Error loading palette from quasmoor.pal', None),
    ('no palette file', ('quasmoor.pal',), {},
     'Error loading palette from quasmoor.pal', None),
    ('no sprites.dat', ('sprites.dat',), {},
     'Error loading image datafile sprites.dat', None),
    ('sprites.dat that is not a datafile', (), {'sprites.dat': lambda: b'slh!' + b'\0' * 60},
     'Error loading image datafile sprites.dat', None),
    ('no font.dat', ('font.dat',), {}, None, 'font.dat'),
    ('no whistle.wav', ('whistle.wav',), {}, None, 'whistle.wav'),
    ('no death.wav', ('death.wav',), {}, None, 'death.wav'),
]


class StartUp(unittest.TestCase):
    def run_game(self, name, omit=(), files=None, env=None):
        """Starts a game, to be used in a with statement that ends it."""
        return harness.Game(name, omit, {k: v() for k, v in (files or {}).items()}).start(env)

    def test_failures_end_with_a_message_and_status_1(self):
        for name, omit, files, first_line, mentions in FAILURES:
            with self.subTest(case=name), self.run_game('failure', omit, files) as game:
                status = game.wait_exit()
                message = game.message()
                self.assertEqual(status, 1, 'exit status')
                self.assertIsNotNone(message, 'no message box was shown')
                if first_line is not None:
                    self.assertEqual(message.split('\n')[0], first_line, 'message')
                else:
                    self.assertIn(mentions, message.split('\n')[0], 'message')

    def test_without_a_display_one_line_on_stderr_and_status_1(self):
        env = {k: v for k, v in os.environ.items() if k != 'DISPLAY'}
        with self.run_game('no-display', env=env) as game:
            status = game.wait_exit()
            stdout, stderr = game.output()
            self.assertEqual(status, 1, 'exit status')
            lines = stderr.splitlines()
            self.assertEqual(len(lines), 1, 'stderr: %r' % stderr)
            # The library's reason, when it gives one, follows a colon.
            self.assertRegex(lines[0], r'^quasmoor: cannot start the display '
                             r'\(no X display reachable\?\)(: \S(.*\S)?)?$')
            self.assertIsNone(game.message(), 'a message box without a display')

    def test_a_bitmap_that_cannot_be_made_ends_with_a_message_and_status_1(self):
        # The bitmaps start-up makes, in order: the back buffer, the store for
        # the play field under the pause box, then the presentation's copy of
        # what the screen shows and its drawing picture (no strip at 1x).
        cases = ((1, 'Error creating the back buffer'),
                 (2, "Error creating the pause box's background store"),
                 (3, "Error creating the presentation's pictures"),
                 (4, "Error creating the presentation's pictures"))
        for call, first_line in cases:
            env = dict(preloading('QUASMOOR_FAIL_CREATE_BITMAP_LIBRARY'),
                       QUASMOOR_FAIL_CREATE_BITMAP=str(call))
            with self.subTest(call=call), self.run_game('no-bitmap', env=env) as game:
                reader = screens.MenuReader(game)
                game.wait_for(lambda s: game.process.poll() is not None or reader(s),
                              'the game to end or its menu')
                self.assertIsNotNone(game.process.poll(), 'the game went on to its menu')
                self.assertEqual(game.wait_exit(), 1, 'exit status')
                message = game.message()
                self.assertIsNotNone(message, 'no message box was shown')
                self.assertEqual(message.split('\n')[0], first_line, 'message')

    def test_a_refusing_library_ends_with_a_message_and_status_1(self):
        # No timer for the fades and waits; no mode at all, window or full screen.
        cases = (('no-timer', 'QUASMOOR_FAIL_INSTALL_TIMER_LIBRARY', {},
                  'Error installing the timer'),
                 ('no-mode', 'QUASMOOR_REFUSE_WINDOW_LIBRARY',
                  {'QUASMOOR_REFUSE_FULL_SCREEN': '1'}, 'Error setting graphics mode'))
        for name, library, more, first_line in cases:
            env = dict(preloading(library), **more)
            with self.subTest(case=name), self.run_game(name, env=env) as game:
                self.assertEqual(game.wait_exit(), 1, 'exit status')
                message = game.message()
                self.assertIsNotNone(message, 'no message box was shown')
                self.assertEqual(message.split('\n')[0], first_line, 'message')

    def test_palettes_of_1024_and_1025_bytes_reach_the_title_menu(self):
        for size in (1024, 1025):
            game = harness.Game('start', files={'quasmoor.pal': palette_bytes(size)})
            # A whole saved game left by an earlier run, one that "Continue Game"
            # would take: start-up must empty it before the menu looks.
            screens.write_winning_game(game)
            with self.subTest(palette=size), game.start() as game:
                self.assertTrue(game.wait_for_window(), 'the game window')
                menu = screens.wait_for_menu(game, screens.MenuReader(game))
                if size == 1024:
                    game.screenshot('title.png')
                self.assertEqual(menu.highlight, 1)
                self.assertEqual(menu.states[2], 'unavailable', 'a stale saved game is offered')
                self.assertTrue(screens.exists_empty(game, 'game.sav'), 'game.sav emptied')
                self.assertTrue(screens.exists_empty(game, 'dump.scr'), 'dump.scr emptied')
                self.assertIsNone(game.message(), 'a message box at a clean start')

    def test_temporaries_a_day_old_go_at_start_and_younger_ones_stay(self):
        # Left by writes cut off long ago; a younger one may be another copy's
        # write under way.
        game = harness.Game('start-stale')
        names = {'quasmoor.cfg.tmp.Crash1': 48, 'hiscores.lst.new.Crash2': 48,
                 'game.sav.tmp.Crash3': 48, 'quasmoor.cfg.tmp.Young4': 1,
                 'hiscores.lst.new.Young5': 1}
        for name, hours in names.items():
            game.write(name, b'left behind')
            then = time.time() - hours * 3600
            os.utime(game.path(name), (then, then))
        with game.start() as game:
            screens.wait_for_menu(game, screens.MenuReader(game))
            for name, hours in names.items():
                self.assertEqual(os.path.exists(game.path(name)), hours < 24, name)

    def test_the_window_carries_the_games_own_title_and_class(self):
        # The taskbar and the menu entry's StartupWMClass know the game by these.
        with self.run_game('window') as game:
            self.assertTrue(game.wait_for_window(), 'the game window')
            screens.wait_for_menu(game, screens.MenuReader(game))
            identities = harness.window_identities()
            classes = [c for c, _ in identities if c is not None]
            self.assertEqual(classes, [('quasmoor', 'Quasmoor')], 'WM_CLASS of the windows')
            self.assertIn((('quasmoor', 'Quasmoor'), 'Quasmoor'), identities, 'WM_NAME')

    def test_the_menu_works_on_black_without_its_picture(self):
        not_a_picture = {'title.bmp': lambda: b'BM' + b'\x55' * 900}
        for name, files in (('no title.bmp', {}), ('title.bmp not a picture', not_a_picture)):
            with self.subTest(case=name), self.run_game('no-title', ('title.bmp',), files) as game:
                reader = screens.black_menu_reader(game)
                self.assertEqual(len(set(reader.entry_colours) | {screens.BLACK}), 4,
                                 'the entry colours and the backdrop are not all distinct')
                menu = screens.wait_for_menu(game, reader)
                self.assertEqual(menu.highlight, 1)
                self.assertEqual(menu.states[2], 'unavailable')
                menu = screens.menu_key(game, reader, 'Down', menu)
                self.assertEqual(menu.highlight, 3, 'Down skips the unavailable entry')
                menu = screens.menu_key(game, reader, 'Up', menu)
                self.assertEqual(menu.highlight, 1)


if __name__ == '__main__':
    harness.main()
