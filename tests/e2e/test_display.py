"""Full screen, the window and the switch between them, on the real binary
under a display larger than the picture (tests/CMakeLists.txt runs this file
on 1920x1080 and on 1280x1024): the picture fills the expected centred
rectangle, each game pixel a solid block, and reads as the 1x picture of the
same moment; Alt+Enter and F11 switch on every screen and change nothing
else; the options, the settings file and the pause on a lost focus."""
import os
import re
import signal
import subprocess
import time
import unittest

import harness
import screens

SCORE = 777  # enough for a place in the default table

# Display size -> the full-screen layout, and the window's scale.
EXPECTED = {
    (1920, 1080): (harness.Layout(4, 320, 60), 4),
    (1280, 1024): (harness.Layout(4, 0, 32), 3),
}


def display_size():
    info = subprocess.run(['xwininfo', '-root'], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    return (int(re.search(r'Width: (\d+)', info).group(1)),
            int(re.search(r'Height: (\d+)', info).group(1)))


def shown_windows():
    """(id, name, width, height) of each mapped top-level window."""
    tree = subprocess.run(['xwininfo', '-root', '-children'], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    found = []
    for window in [line.split()[0] for line in tree.splitlines()
                   if line.strip().startswith('0x')]:
        info = subprocess.run(['xwininfo', '-id', window], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout
        if 'IsViewable' not in info:
            continue
        name = re.search(r'xwininfo: Window id: \S+ (.*)', info).group(1)
        found.append((window, name, int(re.search(r'Width: (\d+)', info).group(1)),
                      int(re.search(r'Height: (\d+)', info).group(1))))
    return found


def the_mode():
    """('window', id, width, height) when the game's window shows, ('full', id,
    width, height) for a full screen: the game's own window the size of the
    display (enlarged) or the library's unnamed one (1x); else None."""
    size = display_size()
    for window, name, width, height in shown_windows():
        if name == '"Quasmoor"':
            return ('full' if (width, height) == size else 'window', window, width, height)
        if name == '(has no name)':
            return ('full', window, width, height)
    return None


def focus(window):
    """Gives a window the keyboard; xdotool's complaints about the focus it
    found before are harmless."""
    subprocess.run(['xdotool', 'windowfocus', '--sync', window], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=harness.DEADLINE)


def root_window():
    info = subprocess.run(['xwininfo', '-root'], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    return re.search(r'Window id: (\S+)', info).group(1)


class Display(unittest.TestCase):
    def setUp(self):
        self.size = display_size()
        if self.size not in EXPECTED:
            self.fail('no expectations for a %dx%d display' % self.size)
        self.full, self.window_scale = EXPECTED[self.size]

    def centred(self, scale):
        return harness.Layout(scale, (self.size[0] - 320 * scale) // 2,
                              (self.size[1] - 240 * scale) // 2)

    def start(self, name, args=(), files=None):
        game = harness.Game('display-' + name, files=files)
        self.addCleanup(game.stop)
        game.start(args=args)
        return game

    def wait_for_mode(self, game, mode, layout, size=None):
        """Waits until the mode shows, then reads the picture at that layout;
        a window gets the keyboard, as a player's click would give it."""
        end = time.monotonic() + harness.DEADLINE
        while True:
            shown = the_mode()
            if shown and shown[0] == mode and (size is None or shown[2:] == size):
                break
            if time.monotonic() > end or game.process.poll() is not None:
                game.fail('the %s mode did not show (%r) %s' % (mode, shown, game.output()[1][-3000:]))
            time.sleep(0.05)
        game.layout = layout
        if mode == 'window':
            focus(shown[1])
        return shown

    def mode_of(self, windowed):
        """The mode, layout and window size of a window or of full screen."""
        k = self.window_scale
        if windowed:
            return 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k)
        return 'full', self.full, self.size

    def press_switch(self, game, key, to_window):
        """Presses a switch key until the other mode shows. On a loaded server a
        key sent to the window now and then never reaches it (as a page's key
        can be lost, see screens.press_until); it is sent again only after far
        longer than a switch takes, so one switch is never taken for two."""
        k = self.window_scale
        mode, size = ('window', (320 * k, 240 * k)) if to_window else ('full', self.size)
        for _ in range(3):
            game.key(key)
            # Long enough for a slow switch (a sanitizer build on a loaded
            # machine): a key sent again while one is under way can reach the
            # new window without the Alt pressed before it.
            end = time.monotonic() + 15.0
            while time.monotonic() < end:
                shown = the_mode()
                if shown and shown[0] == mode and shown[2:] == size:
                    break
                time.sleep(0.05)
            else:
                continue
            break
        if to_window:
            self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), size)
        else:
            self.wait_for_mode(game, 'full', self.full, self.size)

    def switch(self, game, key, to_window, look, what):
        """Presses a switch key and waits for the other mode, showing the same."""
        before = game.capture()
        self.press_switch(game, key, to_window)
        seen = game.wait_for(look, '%s after %s' % (what, key))
        time.sleep(0.3)
        self.assertEqual(game.capture().rows, before.rows, '%s changed with %s' % (what, key))
        return seen

    def test_full_screen_fills_the_centred_rectangle(self):
        game = self.start('full')
        self.wait_for_mode(game, 'full', self.full, self.size)
        reader, field = screens.MenuReader(game), screens.Field(game)
        # The title picture read back at 1x, pixel for pixel, from solid blocks.
        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(menu.highlight, 1)
        self.assertEqual(harness.lit_outside(self.full), 0, 'lit pixels around the picture')
        # The desktop's own resolution: the screen itself, the full-screen
        # window's child, is as large as the desktop.
        tree = subprocess.run(['xwininfo', '-root', '-tree'], check=True,
                              stdout=subprocess.PIPE, text=True).stdout
        self.assertEqual(tree.count(' %dx%d+0+0 ' % self.size), 2, tree)
        screens.new_game(game, reader, field, menu)
        self.assertEqual(harness.lit_outside(self.full), 0, 'lit pixels around the field')
        self.assertFalse(os_exists(game, 'quasmoor.cfg'), 'a settings file without a choice')

    def test_window_from_the_option_is_remembered(self):
        k = self.window_scale
        window = harness.Layout(k, 0, 0)
        game = self.start('window', ['--window'])
        self.wait_for_mode(game, 'window', window, (320 * k, 240 * k))
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(game.read('quasmoor.cfg'), b'[display]\nmode = window\n')
        screens.choose(game, reader, menu, 7)
        self.assertEqual(game.wait_exit(), 0)

        game.start()
        self.wait_for_mode(game, 'window', window, (320 * k, 240 * k))
        screens.wait_for_menu(game, reader)
        game.stop_process()
        game.start(args=['--fullscreen'])
        self.wait_for_mode(game, 'full', self.full, self.size)
        screens.wait_for_menu(game, reader)
        self.assertEqual(game.read('quasmoor.cfg'), b'[display]\nmode = fullscreen\n')

    def test_scale_option(self):
        largest_window = self.window_scale
        cases = [
            (['--scale', '2'], 'full', self.centred(2), self.size),
            # Exactly the 320x240 full-screen mode of a 320x240 desktop.
            (['--scale', '1'], 'full', self.centred(1), self.size),
            (['--scale', '2', '--window'], 'window', harness.Layout(2, 0, 0), (640, 480)),
            # Larger than fits: the largest that fits.
            (['--scale', '9'], 'full', self.full, self.size),
            (['--window', '--scale', '9'], 'window', harness.Layout(largest_window, 0, 0),
             (320 * largest_window, 240 * largest_window)),
        ]
        for args, mode, layout, size in cases:
            with self.subTest(args=' '.join(args)):
                game = self.start('scale', args)
                self.wait_for_mode(game, mode, layout, size)
                screens.wait_for_menu(game, screens.MenuReader(game))
                if mode == 'full':
                    self.assertEqual(harness.lit_outside(layout), 0)
                if mode == 'full' and layout.scale > 1:
                    # Enlarged, the screen keeps the desktop's own resolution.
                    tree = subprocess.run(['xwininfo', '-root', '-tree'], check=True,
                                          stdout=subprocess.PIPE, text=True).stdout
                    self.assertEqual(tree.count(' %dx%d+0+0 ' % self.size), 2, tree)
                self.assertIn(b'scale = %s\n' % args[args.index('--scale') + 1].encode(),
                              game.read('quasmoor.cfg'))
                game.stop()

    def test_the_settings_pages_largest_scale_is_the_largest_of_its_mode(self):
        """From Largest, Left on the page's scale gives the largest number that
        fits the mode in use: in a window and full screen alike (on 1280x1024
        a window fits 3x where full screen fits 4x)."""
        k = self.window_scale
        game = self.start('page-scale', ['--window'])
        self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k))
        reader = screens.MenuReader(game)
        page, view = screens.open_page(game, reader, screens.wait_for_menu(game, reader))
        view = screens.down_to(game, page, view, 1)
        # Each change of scale makes the window anew: it is given the keyboard.
        view = screens.page_key(game, page, 'Left', view)
        self.assertIn(b'scale = %d\n' % k, game.read('quasmoor.cfg'))
        self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k))
        view = game.wait_for(page, 'the page in the window')
        # Back to Largest, and on to full screen.
        view = screens.page_key(game, page, 'Right', view)
        self.assertNotIn(b'scale', game.read('quasmoor.cfg'))
        self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k))
        view = game.wait_for(page, 'the page in the window at Largest')
        view = screens.page_key(game, page, 'Up', view)
        self.press_switch(game, 'Left', False)
        view = game.wait_for(page, 'the page in full screen')
        view = screens.down_to(game, page, view, 1)
        view = screens.page_key(game, page, 'Left', view)
        self.assertIn(b'scale = %d\n' % self.full.scale, game.read('quasmoor.cfg'))
        self.assertIn(b'mode = fullscreen\n', game.read('quasmoor.cfg'))

    def test_unknown_options_are_usage_errors(self):
        for args in (['--bogus'], ['--scale'], ['--scale', '0'], ['--scale', 'two'],
                     ['--window', 'extra']):
            with self.subTest(args=' '.join(args)):
                game = self.start('usage', args)
                self.assertEqual(game.wait_exit(), 2)
                stdout, stderr = game.output()
                self.assertIn('Usage: quasmoor', stderr)
                self.assertFalse(os_exists(game, 'quasmoor.cfg'))
        game = self.start('help', ['--help'])
        self.assertEqual(game.wait_exit(), 0)
        stdout, _ = game.output()
        for option in ('--window', '--fullscreen', '--scale N', 'Alt+Enter', 'F11',
                       'quasmoor.cfg'):
            self.assertIn(option, stdout)
        # The keys listed are those the settings file chooses.
        game = self.start('help with keys', ['--help'],
                          files={'quasmoor.cfg': b'[keys]\nfire = LCONTROL\n'})
        self.assertEqual(game.wait_exit(), 0)
        stdout, _ = game.output()
        fire = [line for line in stdout.splitlines() if line.lstrip().startswith('fire')]
        self.assertEqual(len(fire), 1, stdout)
        self.assertIn('LCONTROL', fire[0])
        self.assertNotIn('SPACE', fire[0])

    def test_damaged_settings_file_gives_the_defaults(self):
        damaged = [
            ('bytes of no kind', b'\x00\xff\x13[[=\n\x80' * 9),
            ('values out of range', b'[display]\nmode = sideways\nscale = 400000\n'),
            ('a window too large to be one', b'[display]\nmode = window\n' + b'#' * 9000),
            ('empty', b''),
        ]
        for name, content in damaged:
            with self.subTest(case=name):
                game = self.start('damaged', files={'quasmoor.cfg': content})
                self.wait_for_mode(game, 'full', self.full, self.size)
                screens.wait_for_menu(game, screens.MenuReader(game))
                self.assertEqual(game.read('quasmoor.cfg'), content, 'the file was rewritten')
                game.stop()

    def test_switch_keys_on_the_menu_caption_play_and_pause(self):
        game = self.start('switch')
        self.wait_for_mode(game, 'full', self.full, self.size)
        reader, field = screens.MenuReader(game), screens.Field(game)
        menu = screens.wait_for_menu(game, reader)
        menu = screens.move_highlight_to(game, reader, menu, 3)
        for key, to_window in (('alt+Return', True), ('F11', False), ('F11', True)):
            seen = self.switch(game, key, to_window, reader, 'the menu')
            self.assertEqual((seen.states, seen.masks), (menu.states, menu.masks))
        self.assertEqual(game.read('quasmoor.cfg'), b'[display]\nmode = window\n')
        # The keys still move the highlight in the window; Enter chooses the entry.
        menu = screens.move_highlight_to(game, reader, menu, 1)
        screens.press_until(game, 'Return', lambda s: reader(s) is None, 'the menu')
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        for key, to_window in (('F11', False), ('alt+Return', True)):
            self.switch(game, key, to_window, lambda s: field.caption_pixels(s) > 0,
                        'the caption')
        screens.press_until(game, 'Return', lambda s: field.caption_pixels(s) == 0,
                            'the level caption')
        game.wait_for(field.playing, 'play to begin')
        screens.move_ship(game, field, 'Right', 9)
        ship = game.wait_for(field.ship_left, 'the ship')
        for key, to_window in (('alt+Return', False), ('F11', True)):
            self.press_switch(game, key, to_window)
            # The first picture of the new mode: the ship has had no time to be hit.
            game.wait_for(field.playing, 'play after %s' % key)
            screen = game.last_screen
            self.assertEqual(field.ship_left(screen), ship, 'the ship after %s' % key)
            self.assertIsNone(field.pause_box(screen), 'paused by %s' % key)
            self.assertTrue(field.playing(screen))
        game.hold_until('p', field.pause_box, 'the pause box')
        for key, to_window in (('F11', False), ('alt+Return', True)):
            self.switch(game, key, to_window, field.pause_box, 'the pause box')
        screens.press_until(game, 'space', lambda s: not field.pause_box(s), 'the pause box')
        game.wait_for(field.playing, 'play after the pause')

    def test_a_switch_key_held_through_the_switch_does_nothing_else(self):
        """A player holds Alt+Enter or F11 for a moment: the new window gets the
        keyboard while the key is still down, and the server reports it pressed
        there. That press neither chooses the menu entry nor switches back."""
        game = self.start('held')
        self.wait_for_mode(game, 'full', self.full, self.size)
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        k = self.window_scale
        window_size = (320 * k, 240 * k)
        for keys, to_window in ((('alt', 'Return'), True), (('F11',), False),
                                (('F11',), True)):
            for name in keys:
                game.key_down(name)
            end = time.monotonic() + harness.DEADLINE
            wanted = ('window', window_size) if to_window else ('full', self.size)
            while True:
                shown = the_mode()
                if shown and (shown[0], shown[2:]) == wanted:
                    break
                if time.monotonic() > end:
                    game.fail('no switch for %s held (%r)' % ('+'.join(keys), shown))
                time.sleep(0.02)
            if to_window:
                focus(shown[1])  # as a window manager gives a new window the keyboard
            time.sleep(0.3)
            for name in reversed(keys):
                game.key_up(name)
            time.sleep(1.0)
            shown = the_mode()
            self.assertEqual((shown[0], shown[2:]), wanted,
                             'one switch for %s held' % '+'.join(keys))
            layout = harness.Layout(k, 0, 0) if to_window else self.full
            self.wait_for_mode(game, wanted[0], layout, wanted[1])
            seen = game.wait_for(reader, 'the menu after %s held' % '+'.join(keys))
            self.assertEqual((seen.states, seen.masks), (menu.states, menu.masks),
                             'the menu after %s held' % '+'.join(keys))

    def test_switch_keys_close_together_and_alt_away_from_the_window(self):
        """Each switch key switches once, however close behind another it comes,
        on a fresh menu and once a level has been played; Enter switches when
        Alt is held as it is pressed and chooses otherwise, whatever Alt did
        while the window had no keyboard."""
        def away_then(*steps):
            # Some steps with the keyboard elsewhere, then back in the window.
            def run(game):
                window = the_mode()[1]
                # The pointer too: keys go to the window under it when the
                # root has the keyboard.
                harness.xdotool('mousemove', str(self.size[0] - 1), str(self.size[1] - 1))
                focus(root_window())
                harness.xdotool(*steps)
                focus(window)
            return run

        def sent(*steps):
            # Sent while the game is stopped, so that all of them wait for it
            # when it goes on: keys taken before it serves the first. (A key
            # that arrives while the mode changes is lost on the way: the
            # server has no window of the game to give it to.)
            def run(game):
                game.process.send_signal(signal.SIGSTOP)
                try:
                    harness.xdotool(*steps)
                finally:
                    game.process.send_signal(signal.SIGCONT)
            return run

        # name, what the player does, switches it makes, whether it chooses
        # the highlighted entry, whether it needs a window to be away from.
        rows = (
            ('F11 then Alt+Enter 10 ms apart',
             sent('key', 'F11', 'sleep', '0.01', 'key', 'alt+Return'), 2, False, False),
            ('two F11 10 ms apart', sent('key', 'F11', 'sleep', '0.01', 'key', 'F11'),
             2, False, False),
            ('Alt held through two Enters',
             sent('keydown', 'alt', 'key', 'Return', 'sleep', '0.01', 'key', 'Return',
                  'keyup', 'alt'), 2, False, False),
            ('Alt pressed away from the window, then Enter',
             lambda game: (away_then('keydown', 'alt')(game),
                           harness.xdotool('key', 'Return', 'keyup', 'alt')), 1, False, True),
            ('Alt let go away from the window, then Enter',
             lambda game: (harness.xdotool('keydown', 'alt'), away_then('keyup', 'alt')(game),
                           harness.xdotool('key', 'Return')), 0, True, True),
        )
        k = self.window_scale
        for after_a_level in (False, True):
            for windowed in (False, True):
                context = '%s, %s' % ('after a level' if after_a_level else 'a fresh menu',
                                      'in a window' if windowed else 'full screen')
                game = self.start('close-%d%d' % (after_a_level, windowed),
                                  ['--window'] if windowed else ['--fullscreen'])
                reader, field = screens.MenuReader(game), screens.Field(game)
                self.wait_for_mode(game, *self.mode_of(windowed))
                if after_a_level:
                    screens.new_game(game, reader, field)
                    screens.escape_to_menu(game, reader)
                menu = screens.wait_for_menu(game, reader)
                for name, steps, switches, chooses, needs_window in rows:
                    if needs_window and not windowed:
                        continue
                    what = '%s (%s)' % (name, context)
                    if the_mode()[0] != 'window' and needs_window:
                        self.press_switch(game, 'F11', True)
                        menu = game.wait_for(reader, 'the menu in the window')
                    before_mode = the_mode()[0]
                    written = os.stat(game.path('quasmoor.cfg')).st_mtime_ns
                    steps(game)
                    if chooses:
                        game.wait_for(lambda s: field.caption_pixels(s) > 0,
                                      'the level caption after %s' % what)
                        self.assertEqual(the_mode()[0], before_mode, 'switched by ' + what)
                        self.assertEqual(os.stat(game.path('quasmoor.cfg')).st_mtime_ns, written,
                                         'the settings written after ' + what)
                        break
                    ends_windowed = (before_mode == 'window') != (switches % 2 == 1)
                    mode, layout, size = self.mode_of(ends_windowed)
                    # Done switching: the end mode shows and the choice has been
                    # written since; then nothing more happens.
                    end = time.monotonic() + harness.DEADLINE
                    while True:
                        shown = the_mode()
                        if (shown and shown[0] == mode and
                                os.stat(game.path('quasmoor.cfg')).st_mtime_ns != written):
                            break
                        if time.monotonic() > end:
                            game.fail('%s: not %d switches (%r)' % (what, switches, shown))
                        time.sleep(0.05)
                    self.wait_for_mode(game, mode, layout, size)
                    seen = game.wait_for(reader, 'the menu after ' + what)
                    time.sleep(1.0)
                    self.assertEqual(the_mode()[0], mode, 'a switch too many after ' + what)
                    seen = game.wait_for(reader, 'the menu after ' + what)
                    self.assertEqual((seen.states, seen.masks), (menu.states, menu.masks),
                                     'the menu after ' + what)
                game.stop()

    def test_switch_keys_on_the_story_name_entry_and_table(self):
        game = harness.Game('display-name')
        self.addCleanup(game.stop)
        game.layout = self.full
        _, field = screens.start_a_lost_game(game, SCORE)
        story = screens.game_over_story(field.palette)
        for key, to_window in (('F11', True), ('alt+Return', False)):
            self.switch(game, key, to_window, story, 'the game-over story')
        screens.press_until(game, 'Return', lambda s: not story(s), 'the game-over story')
        typed = screens.typed_name(field.palette)
        game.wait_for(screens.name_entry(field.palette), 'the name entry')
        # One letter at a time, each seen, so the name read is the whole "ab".
        game.key('a')
        first = game.wait_for(typed, 'the name "a"')
        game.key('b')
        name = game.wait_for(lambda s: typed(s) if typed(s) != first else None, 'the name "ab"')
        for key, to_window in (('alt+Return', True), ('F11', False)):
            self.assertEqual(self.switch(game, key, to_window, typed, 'the name'), name)
        game.key('c', 'Return')
        screens.cycling_table(game)
        self.assertIn(('abc', SCORE), screens.read_scores(game))
        self.press_switch(game, 'F11', True)
        screens.cycling_table(game)

    def test_a_refused_window_leaves_the_game_as_it_was(self):
        """The server cannot make a window: a switch tries three times, says so
        on standard error, and the game goes on in full screen, choice unkept;
        a window asked for at start gives the 320x240 full screen."""
        env = dict(os.environ, LD_PRELOAD=os.environ['QUASMOOR_REFUSE_WINDOW_LIBRARY'])
        game = harness.Game('display-refused')
        self.addCleanup(game.stop)
        game.start(env=env)
        self.wait_for_mode(game, 'full', self.full, self.size)
        reader = screens.MenuReader(game)
        menu = screens.move_highlight_to(game, reader, screens.wait_for_menu(game, reader), 3)
        refused = 'quasmoor: the window mode was refused (refused by the test)'

        def tries_told():
            # Each try at the enlarged window asks for true colour first, and
            # says so when that is refused too.
            return [line for line in game.output()[1].splitlines() if 'window mode' in line]
        for _ in range(3):
            game.key('F11')
            # Sent again only when not one try was told of: a key lost on the way.
            end = time.monotonic() + 15.0
            while refused not in game.output()[1] and time.monotonic() < end:
                time.sleep(0.05)
            if refused in game.output()[1]:
                break
        end = time.monotonic() + harness.DEADLINE
        while refused not in tries_told():
            if time.monotonic() > end:
                game.fail('not three tries told: %r' % game.output()[1])
            time.sleep(0.05)
        self.assertEqual(tries_told(), [refused + ', trying again'] * 2 + [refused])
        self.wait_for_mode(game, 'full', self.full, self.size)
        seen = game.wait_for(reader, 'the menu after the refused window')
        self.assertEqual((seen.states, seen.masks), (menu.states, menu.masks))
        self.assertEqual(harness.lit_outside(self.full), 0, 'lit pixels around the menu')
        self.assertFalse(os_exists(game, 'quasmoor.cfg'), 'the refused window kept')
        screens.move_highlight_to(game, reader, seen, 5)

        # At start there is no mode to go back to: the window is tried three
        # times as at a switch, then the game takes the full screen of old,
        # the 1x picture. Nothing speaks of true colour: more was refused.
        for args in (['--window'], ['--window', '--scale', '1']):
            game.stop_process()
            game.start(env=env, args=args)
            self.wait_for_mode(game, 'full', self.centred(1), self.size)
            screens.wait_for_menu(game, reader, 'the menu in the full screen of old')
            self.assertEqual(tries_told(), [refused + ', trying again'] * 2 + [refused],
                             ' '.join(args))
            said = [line for line in game.output()[1].splitlines() if 'window mode' not in line]
            self.assertEqual(said, [], ' '.join(args))
            # What the options asked for is remembered as it was had.
            self.assertIn(b'mode = fullscreen\n', game.read('quasmoor.cfg'), ' '.join(args))
        # A window chosen in the file, not by an option, stays chosen there
        # for the next start.
        game.stop_process()
        game.write('quasmoor.cfg', b'[display]\nmode = window\n')
        game.start(env=env)
        self.wait_for_mode(game, 'full', self.centred(1), self.size)
        screens.wait_for_menu(game, reader, 'the menu in the full screen of old')
        self.assertEqual(game.read('quasmoor.cfg'), b'[display]\nmode = window\n')

    def test_a_window_refused_at_start_leaves_the_full_screen_in_use(self):
        """A busy server refuses the first tries at the window (each asks for
        true colour, then 8 bits: six windows refused): the game is in
        the 320x240 full screen, and believes so: the first switch gives the
        window, the next the enlarged full screen, and the file keeps that."""
        env = dict(os.environ, LD_PRELOAD=os.environ['QUASMOOR_REFUSE_WINDOW_LIBRARY'],
                   QUASMOOR_REFUSE_WINDOWS='6')
        k = self.window_scale
        game = harness.Game('display-refused-at-start')
        self.addCleanup(game.stop)
        game.start(env=env, args=['--window'])
        self.wait_for_mode(game, 'full', self.centred(1), self.size)
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader, 'the menu in the full screen of old')
        self.assertIn('mode = fullscreen', game.read('quasmoor.cfg').decode())
        self.press_switch(game, 'alt+Return', True)
        self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k))
        seen = game.wait_for(reader, 'the menu in the window')
        self.assertEqual((seen.states, seen.masks), (menu.states, menu.masks))
        self.press_switch(game, 'F11', False)
        self.wait_for_mode(game, 'full', self.full, self.size)
        game.wait_for(reader, 'the menu in the enlarged full screen')

    def test_a_switch_with_no_mode_left_ends_with_a_message_and_status_1(self):
        """The window works at start, then the server refuses everything: a
        switch tries full screen, the window back and the 320x240 full screen,
        and the game ends with the library's message and status 1."""
        env = dict(os.environ, LD_PRELOAD=os.environ['QUASMOOR_REFUSE_WINDOW_LIBRARY'],
                   QUASMOOR_ALLOW_WINDOWS='1', QUASMOOR_REFUSE_FULL_SCREEN='1')
        k = self.window_scale
        game = harness.Game('display-no-mode-left')
        self.addCleanup(game.stop)
        game.start(env=env, args=['--window'])
        self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k))
        reader = screens.MenuReader(game)
        screens.wait_for_menu(game, reader)
        game.key('F11')
        self.assertEqual(game.wait_exit(), 1, 'exit status')
        message = game.message()
        self.assertIsNotNone(message, 'no message box was shown')
        self.assertEqual(message.split('\n')[0], 'Error setting graphics mode')

    def test_losing_the_focus_in_play_opens_the_pause_box(self):
        k = self.window_scale
        game = self.start('focus', ['--window'])
        self.wait_for_mode(game, 'window', harness.Layout(k, 0, 0), (320 * k, 240 * k))
        reader, field = screens.MenuReader(game), screens.Field(game)
        # A loss of the keyboard on the menu is the menu's: play started
        # afterwards does not pause for it. The key after the focus came back
        # is seen after the loss, as the X server sends them in order.
        menu = screens.wait_for_menu(game, reader)
        focus(root_window())
        focus(the_mode()[1])
        menu = screens.menu_key(game, reader, 'Down', menu)
        screens.new_game(game, reader, field, menu)
        game.wait_for(field.playing, 'play')
        screens.holds(game, lambda s: field.pause_box(s) is None,
                      'paused for the focus lost on the menu', 1.0)
        focus(root_window())
        game.wait_for(field.pause_box, 'the pause box after the focus went')
        focus(the_mode()[1])
        screens.press_until(game, 'space', lambda s: not field.pause_box(s), 'the pause box')
        game.wait_for(field.playing, 'play after the pause')
        time.sleep(1.0)
        self.assertIsNone(field.pause_box(game.capture()), 'paused again with the focus back')
        # The box answers a loss of the keyboard while it stands: once closed,
        # it does not open again for it.
        game.hold_until('p', field.pause_box, 'the pause box after P')
        focus(root_window())
        time.sleep(0.5)
        focus(the_mode()[1])
        screens.press_until(game, 'space', lambda s: not field.pause_box(s), 'the pause box')
        game.wait_for(field.playing, 'play after the second pause')
        time.sleep(1.0)
        self.assertIsNone(field.pause_box(game.capture()),
                          'paused again for a focus lost while paused')

    def test_a_key_let_go_away_from_the_window_is_up_on_the_return(self):
        """F11 held through a switch, then let go while another window has the
        keyboard: back in the game's window, F11 pressed once is a new press
        and switches, not a repeat of the key held before. F11 never waits in
        the keyboard buffer, so one press is seen whenever it comes."""
        game = self.start('let-go-away', ['--fullscreen'])
        self.wait_for_mode(game, *self.mode_of(False))
        reader = screens.MenuReader(game)
        screens.wait_for_menu(game, reader)
        game.key_down('F11')
        try:
            window = self.wait_for_mode(game, *self.mode_of(True))[1]
            # The switch is over once the menu shows in the window.
            screens.wait_for_menu(game, reader, 'the menu in the window')
            # Away: the pointer too, as keys go to the window under it when the
            # root has the keyboard.
            harness.xdotool('mousemove', str(self.size[0] - 1), str(self.size[1] - 1))
            focus(root_window())
        finally:
            game.key_up('F11')
        focus(window)
        # A key taken after the return: the game has asked the server by then
        # which keys are down.
        menu = screens.wait_for_menu(game, reader, 'the menu on the return')
        screens.menu_key(game, reader, 'Down', menu)
        game.key('F11')
        self.wait_for_mode(game, *self.mode_of(False))
        game.wait_for(reader, 'the menu in full screen')


def os_exists(game, name):
    try:
        game.read(name)
        return True
    except FileNotFoundError:
        return False


if __name__ == '__main__':
    harness.main()
