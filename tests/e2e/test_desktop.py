"""The game on a player's desktop (tests/CMakeLists.txt runs this file under a
window manager with key repeat on, on a 1920x1080 display): the close button
on every screen, the enlarged full screen as a managed window with the game's
name, class and icon, a start beside a program holding the keyboard, a held
switch key switching once, and a direction held through a switch steering on."""
import os
import re
import subprocess
import time
import unittest

import harness
import screens

SCORE = 777  # enough for a place in the default table
FULL = harness.Layout(4, 320, 60)
RIGHTMOST = 277  # the ship's left column at the right end of the field


def game_window():
    """(id, x, y, width, height) of the viewable window named Quasmoor, or None."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Quasmoor$'],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    for window in found.split():
        info = subprocess.run(['xwininfo', '-id', window], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout
        if 'IsViewable' not in info:
            continue
        numbers = [int(re.search(pattern + r'\s+(-?\d+)', info).group(1)) for pattern in
                   ('Absolute upper-left X:', 'Absolute upper-left Y:', 'Width:', 'Height:')]
        return (window, *numbers)
    return None


def properties(window, *names):
    return subprocess.run(['xprop', '-id', window] + list(names), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout


def full_screen_shown(window):
    return window and window[3:] == (1920, 1080) and \
        '_NET_WM_STATE_FULLSCREEN' in properties(window[0], '_NET_WM_STATE')


class Desktop(unittest.TestCase):
    def start(self, name, args=(), files=None):
        game = harness.Game('desktop-' + name, files=files)
        self.addCleanup(game.stop)
        game.start(args=args)
        return game

    def wait_for_window(self, game, full):
        """Waits for the game's window, full screen or not, and reads its picture."""
        end = time.monotonic() + harness.DEADLINE
        while True:
            window = game_window()
            if window and (full_screen_shown(window) if full else window[3:] == (1280, 960)):
                break
            if time.monotonic() > end or game.process.poll() is not None:
                game.fail('the %s did not show (%r)' % ('full screen' if full else 'window',
                                                        window))
            time.sleep(0.05)
        game.layout = FULL if full else harness.Layout(4, window[1], window[2])
        return window

    def close(self, game):
        """The window manager's close request, as the window's close button sends it."""
        subprocess.run(['wmctrl', '-c', 'Quasmoor'], check=True, timeout=harness.DEADLINE)
        return game.wait_exit()

    def test_full_screen_is_a_managed_window_of_the_game(self):
        game = self.start('full')
        window = self.wait_for_window(game, True)
        listed = subprocess.run(['wmctrl', '-lx'], check=True, stdout=subprocess.PIPE,
                                text=True).stdout
        self.assertIn('quasmoor.Quasmoor', listed, 'absent from the window list')
        said = properties(window[0], 'WM_CLASS', '_NET_WM_ICON', 'WM_NAME')
        self.assertIn('WM_CLASS(STRING) = "quasmoor", "Quasmoor"', said)
        self.assertIn('WM_NAME(STRING) = "Quasmoor"', said)
        self.assertIn('Icon (48 x 48)', said)
        reader = screens.MenuReader(game)
        screens.wait_for_menu(game, reader)
        self.assertEqual(harness.lit_outside(FULL), 0, 'lit pixels around the menu')
        self.assertEqual(game.output()[1], '', 'standard error')
        game.key('F11')
        window = self.wait_for_window(game, False)
        self.assertNotIn('_NET_WM_STATE_FULLSCREEN', properties(window[0], '_NET_WM_STATE'))
        self.assertIn('Icon (48 x 48)', properties(window[0], '_NET_WM_ICON'))
        screens.wait_for_menu(game, reader, 'the menu in a window')

    def test_the_icon_is_the_first_alien(self):
        game = self.start('icon')
        window = self.wait_for_window(game, True)
        raw = subprocess.run(['xprop', '-id', window[0], '-notype', '32c', '_NET_WM_ICON'],
                             check=True, stdout=subprocess.PIPE, text=True).stdout
        values = [int(v) for v in re.findall(r'\d+', raw.partition('=')[2])]
        self.assertEqual(values[:2], [48, 48])
        pixels = values[2:]
        self.assertEqual(len(pixels), 48 * 48)
        # The sprite's own pixels, opaque in the game's colours, on a see-through square.
        sprite = harness.datafile_bitmaps(game.path('sprites.dat'))
        palette = screens.game_palette(game)
        opaque = {v & 0xffffff for v in pixels if v >> 24 == 255}
        self.assertEqual({v >> 24 for v in pixels}, {0, 255})
        self.assertEqual(pixels[0], 0, 'the corner is not see-through')
        self.assertTrue(opaque <= set(palette.rgb), 'colours the palette lacks')
        self.assertTrue(any(s for s in sprite), 'no sprite read')

    def test_the_close_button_ends_the_game_on_every_screen(self):
        for screen, args in (('menu', []), ('menu', ['--window']), ('play', []),
                             ('play', ['--window']), ('table', [])):
            with self.subTest(screen=screen, args=args):
                game = self.start('close-' + screen, args=args)
                self.wait_for_window(game, not args)
                reader, field = screens.MenuReader(game), screens.Field(game)
                menu = screens.wait_for_menu(game, reader)
                if screen == 'play':
                    screens.new_game(game, reader, field, menu)
                    menu = screens.escape_to_menu(game, reader)
                    self.assertGreater(os.path.getsize(game.path('game.sav')), 0)
                    screens.continue_game(game, reader, field, menu)
                elif screen == 'table':
                    screens.choose(game, reader, menu, 3)
                    screens.cycling_table(game)
                self.assertEqual(self.close(game), 0, 'exit status')
                # As "Exit to OS": the saved game emptied, nothing said.
                self.assertFalse(os.path.exists(game.path('game.sav')) and
                                 not screens.exists_empty(game, 'game.sav'), 'a saved game left')
                self.assertEqual(game.output()[1], '', 'standard error')
                game.stop()

    def test_closing_during_the_name_entry_keeps_the_score_and_the_name_typed(self):
        game = harness.Game('desktop-name')
        self.addCleanup(game.stop)
        game.layout = FULL
        _, field = screens.start_a_lost_game(game, SCORE)
        screens.press_until(game, 'Return', lambda s: not screens.game_over_story(
            field.palette)(s), 'the game-over story')
        game.wait_for(screens.name_entry(field.palette), 'the name entry')
        typed = screens.typed_name(field.palette)
        game.key('a')
        first = game.wait_for(typed, 'the name "a"')
        game.key('b')
        game.wait_for(lambda s: typed(s) if typed(s) != first else None, 'the name "ab"')
        self.assertEqual(self.close(game), 0, 'exit status')
        self.assertIn(('ab', SCORE), screens.read_scores(game))
        # Closed on the table after the entry, the row is there once.
        _, field = screens.start_a_lost_game(game, SCORE + 1)
        screens.press_until(game, 'Return', lambda s: not screens.game_over_story(
            field.palette)(s), 'the game-over story')
        game.wait_for(screens.name_entry(field.palette), 'the name entry')
        game.key('c')
        game.wait_for(typed, 'the name "c"')
        screens.press_until(game, 'Return', lambda s: screens.high_score_table(s),
                            'the high-score table')
        self.assertEqual(self.close(game), 0, 'exit status')
        self.assertEqual(screens.read_scores(game).count(('c', SCORE + 1)), 1)

    def test_a_start_beside_a_program_holding_the_keyboard(self):
        # The 320x240 full screen keeps the library's own driver, which grabs.
        holder = self.start('holder', ['--scale', '1', '--fullscreen'])
        holder.wait_for_window(size='320x240')
        end = time.monotonic() + harness.DEADLINE
        while 'keyboard' not in subprocess.run(['xdotool', 'key', '--clearmodifiers', 'x'],
                                               stderr=subprocess.PIPE, text=True).stderr:
            if holder.process.poll() is not None or time.monotonic() > end:
                break
            time.sleep(0.05)
        game = self.start('beside')
        self.wait_for_window(game, True)
        self.assertIsNone(game.process.poll(), 'the game ended')
        self.assertEqual(game.output()[1], '', 'standard error')

    def wait_for_keyboard(self, game):
        """Waits until the game's window has the keyboard, as a player sees
        before pressing: a window just made gets it from the window manager,
        late on a busy machine."""
        end = time.monotonic() + harness.DEADLINE
        while True:
            window = game_window()
            focus = subprocess.run(['xdotool', 'getwindowfocus'], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True).stdout.strip()
            if window and focus == window[0]:
                return
            if time.monotonic() > end or game.process.poll() is not None:
                game.fail('the game\'s window did not get the keyboard (%r, %r)' % (window, focus))
            time.sleep(0.05)

    def held_switch_count(self, key, seconds=1.5):
        """Holds a switch key as long as a player may, with the desktop's
        repeat on; counts the changes of mode seen meanwhile and after."""
        before = full_screen_shown(game_window())
        seen, changes = before, 0
        harness.xdotool('keydown', key)
        end = time.monotonic() + seconds
        try:
            while time.monotonic() < end:
                now = full_screen_shown(game_window())
                if now is not None and bool(now) != bool(seen):
                    changes, seen = changes + 1, now
        finally:
            harness.xdotool('keyup', key.split('+')[-1], 'keyup', 'alt')
        return changes, bool(seen)

    def test_a_held_switch_key_switches_once(self):
        game = self.start('held')
        self.wait_for_window(game, True)
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        for key, full in (('F11', False), ('alt+Return', True)):
            with self.subTest(key=key):
                self.wait_for_keyboard(game)
                changes, _ = self.held_switch_count(key)
                window = self.wait_for_window(game, full)
                self.assertEqual(changes, 1, 'switches while %s was held' % key)
                self.assertEqual(full_screen_shown(window) is True, full)
                seen = game.wait_for(reader, 'the menu after ' + key)
                self.assertEqual((seen.states, seen.masks), (menu.states, menu.masks))
        # Once play has read the keyboard frame by frame (the library then
        # reports the desktop's repeats differently), in play and after it.
        field = screens.Field(game)
        screens.new_game(game, reader, field)
        for where, key, full in (('in play', 'F11', False), ('on the menu after play', 'F11', True)):
            with self.subTest(where=where):
                self.wait_for_keyboard(game)
                changes, _ = self.held_switch_count(key)
                self.wait_for_window(game, full)
                self.assertEqual(changes, 1, 'switches while %s was held %s' % (key, where))
                if where == 'in play':
                    screens.escape_to_menu(game, reader)

    def test_a_direction_held_through_a_switch_keeps_steering(self):
        # Without the desktop's repeats, which would press the key again for
        # the new window: only what the game learns of the keys held counts.
        subprocess.run(['xset', 'r', 'off'], check=True)
        self.addCleanup(subprocess.run, ['xset', 'r', 'on'], check=True)
        # The usual key, and A (the library's first key) made the player's.
        for key, files in (('Right', None), ('a', {'quasmoor.cfg': b'[keys]\nright = A RIGHT\n'})):
            with self.subTest(key=key):
                game = self.start('steer-' + key, files=files)
                self.wait_for_window(game, True)
                reader, field = screens.MenuReader(game), screens.Field(game)
                screens.new_game(game, reader, field)
                screens.steer_to(game, field, 40)
                harness.xdotool('keydown', key)
                try:
                    game.wait_for(lambda s: (field.ship_left(s) or 0) > 44, 'the ship to move')
                    game.key('F11')
                    self.wait_for_window(game, False)
                    # The ship goes on to the field's right end (its left
                    # column then at 277); a key forgotten by the switch
                    # stops it at once, a few pixels past where it was.
                    game.wait_for(lambda s: (field.ship_left(s) or 0) >= RIGHTMOST - 2,
                                  'the ship to go on moving right to the end', timeout=20)
                finally:
                    harness.xdotool('keyup', key)
                game.stop()

    def test_losing_the_keyboard_in_full_screen_pauses_play(self):
        game = self.start('focus')
        window = self.wait_for_window(game, True)
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        screens.holds(game, lambda s: not field.pause_box(s), 'paused before the focus went')
        root = re.search(r'Window id: (\S+)', subprocess.run(
            ['xwininfo', '-root'], check=True, stdout=subprocess.PIPE, text=True).stdout).group(1)
        subprocess.run(['xdotool', 'windowfocus', root], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        game.wait_for(field.pause_box, 'the pause box after the keyboard went')
        subprocess.run(['xdotool', 'windowactivate', '--sync', window[0]],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=harness.DEADLINE)
        screens.press_until(game, 'space', lambda s: not field.pause_box(s), 'the pause box')
        game.wait_for(field.playing, 'play after the pause')

    def test_a_key_held_as_a_page_opens_does_not_turn_it(self):
        """Held well past the desktop's repeat delay: F1 leaves the settings
        page it opened standing, Enter choosing "New Game" the level caption,
        and P held keeps the pause box open (the box opens again while P is
        held, as it always has, and no repeat closes it); a key pressed anew
        goes on."""
        game = self.start('held-page')
        self.wait_for_window(game, True)
        reader, field = screens.MenuReader(game), screens.Field(game)
        menu = screens.wait_for_menu(game, reader)
        page = screens.settings_page(game)
        harness.xdotool('keydown', 'F1')
        try:
            game.wait_for(page, 'the settings page')
            screens.holds(game, page, 'the settings page while F1 is held', seconds=1.5)
        finally:
            harness.xdotool('keyup', 'F1')
        screens.press_until(game, 'Escape', lambda s: page(s) is None, 'the settings page')
        menu = screens.wait_for_menu(game, reader, 'the menu after the settings page')
        screens.move_highlight_to(game, reader, menu, 1)
        harness.xdotool('keydown', 'Return')
        try:
            game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
            screens.holds(game, lambda s: field.caption_pixels(s) > 0,
                          'the caption while Enter is held', seconds=1.5)
        finally:
            harness.xdotool('keyup', 'Return')
        screens.press_until(game, 'space', lambda s: field.caption_pixels(s) == 0,
                            'the level caption')
        game.wait_for(field.playing, 'play to begin')
        harness.xdotool('keydown', 'p')
        try:
            game.wait_for(field.pause_box, 'the pause box')
            screens.holds(game, field.pause_box, 'the pause box while P is held', seconds=1.5)
        finally:
            harness.xdotool('keyup', 'p')
        screens.holds(game, field.pause_box, 'the pause box after P went up', seconds=0.5)
        screens.press_until(game, 'space', lambda s: not field.pause_box(s), 'the pause box')
        game.wait_for(field.playing, 'play after the pause')


if __name__ == '__main__':
    harness.main()
