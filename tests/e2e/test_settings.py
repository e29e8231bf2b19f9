"""The settings page on the real binary: F1 opens it from the title menu and
Esc or F1 closes it with the menu as it was; the screen, the scale, the sound
and the keys changed on it take effect at once, are kept in quasmoor.cfg and
are there again after a restart; a key of another action is swapped; turning
the sound on without a device says so and keeps it off; with a pad, its
buttons of play are chosen by pressing them."""
import os
import tempfile
import time
import unittest

import fake_pad
import harness
import screens
import test_display
import test_sound


def asking(game, page, pad=False):
    """A look for the page asking for a key: its question line in cyan,
    centred."""
    cyan = screens.game_palette(game).rgb[14]
    top = screens.settings_question_top(pad)

    def centred(screen):
        lit = [x for x in range(320) if cyan in (screen.rows[y][x] for y in range(top, top + 10))]
        return lit and abs(lit[0] + lit[-1] - 319) <= 2
    return lambda s: page(s) and centred(s) and page(s)


def choose_key(game, page, view, key):
    """Enter on the highlighted key's entry, then `key` once the page asks;
    returns the page once the entry shows the new key, its question gone."""
    screens.press_until(game, 'Return', asking(game, page), 'the question')
    screens.press_until(game, key, lambda s: (page(s) or view)[1] != view[1], 'the new key')
    shown = game.wait_for(page, 'the page with the new key')
    if asking(game, page)(shown[2]):
        game.fail('the question stayed after the key was chosen')
    return shown


def mode():
    """'window' while the game shows in its window, 'full' for the 320x240
    full screen (the library's unnamed window), with the window's id."""
    for window, name, _, _ in test_display.shown_windows():
        if name == '"Quasmoor"':
            return 'window', window
        if name == '(has no name)':
            return 'full', window
    return None, None


def wait_for_mode(game, wanted):
    """Waits until the mode shows; a window then gets the keyboard, as a
    player's click would give it."""
    end = time.monotonic() + harness.DEADLINE
    while mode()[0] != wanted:
        if time.monotonic() > end:
            game.fail('the %s mode did not show (%r)' % (wanted, mode()))
        time.sleep(0.05)
    if wanted == 'window':
        test_display.focus(mode()[1])


def settings_text(game):
    return game.read('quasmoor.cfg').decode() if os.path.exists(game.path('quasmoor.cfg')) else ''


class SettingsPage(unittest.TestCase):
    def start(self, name, files=None, env=None, args=()):
        game = harness.Game('settings-' + name, files=files)
        self.addCleanup(game.stop)
        game.start(env, args)
        reader = screens.MenuReader(game)
        return game, reader, screens.wait_for_menu(game, reader)

    def test_esc_and_f1_close_the_page_with_the_menu_as_it_was(self):
        game, reader, menu = self.start('menu')
        menu = screens.move_highlight_to(game, reader, menu, 5)
        menu = screens.menu_key(game, reader, 'Right', menu)
        menu = screens.move_highlight_to(game, reader, menu, 4)
        menu = screens.menu_key(game, reader, 'Right', menu)
        for closing in ('Escape', 'F1'):
            with self.subTest(closing=closing):
                page, view = screens.open_page(game, reader, menu)
                self.assertEqual(view[0], 0, 'the page starts on "Screen"')
                game.screenshot('settings.png')
                # A key that means nothing here is no Enter: the screen stays.
                screens.page_key(game, page, 'x', view, changes=False)
                screens.page_key(game, page, 'Down', view)
                screens.press_until(game, closing, lambda s: page(s) is None, 'the page')
                again = screens.wait_for_menu(game, reader, 'the menu again')
                self.assertEqual(again.states, menu.states, 'the highlight')
                self.assertEqual(again.masks, menu.masks, 'the speed, level and ships')
        self.assertEqual(settings_text(game), '', 'looking changed the settings file')

    def test_the_screen_the_scale_and_the_sound_change_at_once_and_are_kept(self):
        game, reader, menu = self.start('display')
        page, view = screens.open_page(game, reader, menu)
        full_screen = view[1][0]
        # The screen: a window appears, as after Alt+Enter; Enter, Left and
        # Right each switch.
        for key, wanted in (('Return', 'window'), ('Left', 'full'), ('Right', 'window')):
            view = screens.page_key(game, page, key, view)
            wait_for_mode(game, wanted)
            self.assertIn('mode = %s\n' % ('window' if wanted == 'window' else 'fullscreen'),
                          settings_text(game))
            view = game.wait_for(page, 'the page after %s' % key)
        # The scale: on this display only 1 fits, below Largest.
        view = screens.down_to(game, page, view, 1)
        view = screens.page_key(game, page, 'Left', view)
        self.assertIn('scale = 1\n', settings_text(game))
        screens.page_key(game, page, 'Left', view, changes=False)
        # The sound: quieter by one step, then off; each kept.
        view = screens.down_to(game, page, view, 2)
        view = screens.page_key(game, page, 'Left', view)
        self.assertIn('[sound]\nvolume = 9\n', settings_text(game))
        for _ in range(9):
            view = screens.page_key(game, page, 'Left', view)
        self.assertIn('[sound]\nvolume = 0\n', settings_text(game))
        # Only the sections of what changed are written.
        self.assertNotIn('[keys]', settings_text(game))
        self.assertNotIn('[pad]', settings_text(game))
        shown = view[1]
        # F11 on the page switches too, and the page shows it.
        game.key('F11')
        wait_for_mode(game, 'full')
        game.wait_for(lambda s: (page(s) or view)[1][0] == full_screen,
                      'the page to show full screen after F11')
        self.assertIn('mode = fullscreen\n', settings_text(game))
        game.key('F11')
        wait_for_mode(game, 'window')
        game.wait_for(lambda s: (page(s) or view)[1][0] == shown[0],
                      'the page to show the window again')
        screens.press_until(game, 'Escape', lambda s: page(s) is None, 'the page')
        game.stop_process()
        # After a restart the page shows the same choices.
        game.start()
        wait_for_mode(game, 'window')
        menu = screens.wait_for_menu(game, reader, 'the menu after the restart')
        page, view = screens.open_page(game, reader, menu)
        self.assertEqual(view[1][:3], shown[:3], 'the screen, scale and sound after a restart')

    def test_defaults_bring_every_entry_back_at_once(self):
        files = {'quasmoor.cfg': b'# mine\n[display]\nmode = window\nscale = 1\n'
                                 b'[sound]\nvolume = 3\n[keys]\nfire = A\nleft = Z\n'}
        game, reader, menu = self.start('defaults', files=files)
        wait_for_mode(game, 'window')
        page, view = screens.open_page(game, reader, menu)
        # The first action's key is chosen as any other's.
        view = screens.down_to(game, page, view, 3)
        view = choose_key(game, page, view, 'q')
        self.assertIn('left = Q\n', settings_text(game))
        view = screens.down_to(game, page, view, 8)
        screens.page_key(game, page, 'Return', view)
        wait_for_mode(game, 'full')
        text = settings_text(game)
        self.assertIn('# mine\n', text)
        self.assertIn('mode = fullscreen\n', text)
        self.assertNotIn('scale', text)
        self.assertIn('[sound]\nvolume = 10\n', text)
        self.assertIn('left = LEFT\n', text)
        self.assertIn('fire = SPACE\n', text)
        shown = game.wait_for(page, 'the page after Defaults')
        self.assertEqual(shown[0], 8, 'the highlight stays on Defaults')
        # The page shows what a game of no settings file shows.
        screens.press_until(game, 'Escape', lambda s: page(s) is None, 'the page')
        game.stop_process()
        os.remove(game.path('quasmoor.cfg'))
        game.start()
        menu = screens.wait_for_menu(game, reader, 'the menu of no settings file')
        _, fresh = screens.open_page(game, reader, menu)
        self.assertEqual(shown[1], fresh[1], 'the choices after Defaults')

    def test_at_off_from_the_page_the_game_plays_silently(self):
        test_sound.forget_capture()
        game, reader, menu = self.start('silent', files=test_sound.settings(1))
        page, view = screens.open_page(game, reader, menu)
        view = screens.down_to(game, page, view, 2)
        view = screens.page_key(game, page, 'Left', view)
        # Off closes the device: what it captured stops growing (the null
        # device writes 44100 frames of silence a second while it is open).
        captured = len(test_sound.capture_samples()[0])
        screens.press_until(game, 'Escape', lambda s: page(s) is None, 'the page')
        field = screens.Field(game)
        started = time.monotonic()
        screens.new_game(game, reader, field)
        screens.fire(game, field)
        game.wait_for(lambda s: field.shot_column(s) is None, 'the shot to end')
        left, right = test_sound.capture_samples()
        self.assertEqual(test_sound.peak(left + right), 0, 'sound at Off')
        grown = (len(left) - captured) / 44100.0
        self.assertLess(grown, 0.25, 'the device stayed open for %.2f s of the %.2f s since Off'
                        % (grown, time.monotonic() - started))

    def test_a_key_chosen_for_fire_fires_and_a_key_taken_is_swapped(self):
        game, reader, menu = self.start('keys')
        page, view = screens.open_page(game, reader, menu)
        view = screens.down_to(game, page, view, 5)
        # F1 keeps the old key, and writes nothing.
        screens.press_until(game, 'Return', asking(game, page), 'the question')
        screens.press_until(game, 'F1', lambda s: page(s) and not asking(game, page)(s),
                            'the question')
        self.assertEqual(game.wait_for(page, 'the page')[1], view[1], 'F1 changed the key')
        self.assertEqual(settings_text(game), '', 'F1 changed the settings file')
        view = choose_key(game, page, view, 'a')
        self.assertIn('fire = A\n', settings_text(game))
        # P is the pause's key: the pause takes A, Fire gets P.
        swapped = choose_key(game, page, view, 'p')
        text = settings_text(game)
        self.assertIn('fire = P\n', text)
        self.assertIn('pause = A\n', text)
        self.assertEqual(swapped[1][6], view[1][5], 'the pause row shows the old key of Fire')
        # In play Fire is P: space fires no more.
        screens.press_until(game, 'Escape', lambda s: page(s) is None, 'the page')
        field = screens.Field(game)
        screens.new_game(game, reader, field)
        game.key_down('space')
        try:
            screens.holds(game, lambda s: field.shot_column(s) is None, 'space fired', 0.6)
        finally:
            game.key_up('space')
        game.hold_until('p', lambda s: field.shot_column(s) is not None, 'a shot from P')

    def test_sound_turned_on_from_off_plays_at_once(self):
        test_sound.forget_capture()
        game, reader, menu = self.start('sound-on', files=test_sound.settings(0))
        page, view = screens.open_page(game, reader, menu)
        view = screens.down_to(game, page, view, 2)
        self.assertEqual(test_sound.capture_samples(), ([], []), 'a device opened at Off')
        view = screens.page_key(game, page, 'Right', view)
        self.assertIn('[sound]\nvolume = 1\n', settings_text(game))
        # The device opens, and the page's effect at the new volume is heard.
        heard = lambda s: max(map(test_sound.peak, test_sound.capture_samples())) > 0
        game.wait_for(heard, 'the effect played as the sound came on')
        self.assertFalse(asking(game, page)(game.capture()), 'the page said something')
        # Off closes the device again, and on opens it again.
        view = screens.page_key(game, page, 'Left', view)
        self.assertIn('[sound]\nvolume = 0\n', settings_text(game))
        test_sound.forget_capture()
        view = screens.page_key(game, page, 'Right', view)
        game.wait_for(heard, 'the effect played as the sound came on again')

    def test_sound_turned_on_without_a_device_says_so_and_stays_off(self):
        env = test_sound.Sound().no_device_env()
        game, reader, menu = self.start('no-device', files=test_sound.settings(0), env=env)
        page, view = screens.open_page(game, reader, menu)
        view = screens.down_to(game, page, view, 2)
        off = view[1][2]
        game.key('Right')
        said = game.wait_for(asking(game, page), 'the page to say there is no sound device')
        self.assertEqual(said[1][2], off, 'the sound is shown on')
        self.assertIn('volume = 0', settings_text(game))
        # The next key takes the line away.
        screens.page_key(game, page, 'Up', said)
        game.wait_for(lambda s: page(s) and not asking(game, page)(s), 'the line to go')
        self.assertIsNone(game.process.poll(), 'the game ended')

    def test_a_pad_button_chosen_for_fire_fires_and_a_button_taken_is_swapped(self):
        game = harness.Game('settings-pad')
        self.addCleanup(game.stop)
        pad = fake_pad.Pad(game)
        self.addCleanup(pad.close)
        pad.start()
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        page = screens.settings_page(game, pad=True)
        screens.press_until(game, 'F1', lambda s: reader(s) is None, 'the menu')
        view = game.wait_for(page, 'the settings page with the pad\'s rows')
        self.assertEqual(len({view[1][n] for n in (8, 9, 10)}), 3,
                         'the pad\'s three buttons of play, each its own')
        # "Pad fire": a key keeps the old button, the pad's third button replaces it.
        view = screens.down_to(game, page, view, 8)
        for key in ('a', 'Escape'):
            screens.press_until(game, 'Return', asking(game, page, pad=True), 'the question')
            screens.press_until(game, key, lambda s: not asking(game, page, pad=True)(s),
                                'the question')
            self.assertEqual(game.wait_for(page, 'the page')[1], view[1], 'a key changed it')
            self.assertEqual(settings_text(game), '', '%s changed the settings file' % key)
        screens.press_until(game, 'Return', asking(game, page, pad=True), 'the question')
        # F11 while the page asks switches the display and leaves the question
        # standing; the page answered shows the mode in use.
        game.key('F11')
        wait_for_mode(game, 'window')
        game.wait_for(asking(game, page, pad=True), 'the question in the window')
        screens.holds(game, asking(game, page, pad=True), 'the question after F11')
        screens.press_until(game, pad.tapping(2), lambda s: (page(s) or view)[1][8] != view[1][8],
                            'the new button')
        chosen = game.wait_for(page, 'the page with the new button')
        self.assertIn('[pad]\nfire = 3\n', settings_text(game))
        self.assertIn('mode = window\n', settings_text(game))
        self.assertTrue(chosen[1][0] != view[1][0], 'the page shows full screen in a window')
        # "Pad leave" takes the third button: Fire gets Back.
        chosen = screens.down_to(game, page, chosen, 10)
        screens.press_until(game, pad.tapping(0), asking(game, page, pad=True), 'the question')
        game.screenshot('settings_pad_question.png')
        screens.press_until(game, pad.tapping(2), lambda s: (page(s) or chosen)[1] != chosen[1],
                            'the swapped button')
        swapped = game.wait_for(page, 'the page with the buttons swapped')
        game.screenshot('settings_pad.png', swapped[2])
        self.assertIn('[pad]\nfire = 7\nquit = 3\n', settings_text(game))
        self.assertEqual(swapped[1][8], view[1][10], 'Pad fire shows the old button of leaving')
        self.assertEqual(swapped[1][10], chosen[1][8], 'Pad leave shows the third button')
        # "Pad pause" takes the first button, which no action had.
        swapped = screens.page_key(game, page, 'Up', swapped)
        screens.press_until(game, 'Return', asking(game, page, pad=True), 'the question')
        screens.press_until(game, pad.tapping(0), lambda s: (page(s) or swapped)[1] != swapped[1],
                            'the first button')
        swapped = game.wait_for(page, 'the page with the first button for the pause')
        self.assertIn('[pad]\nfire = 7\npause = 1\nquit = 3\n', settings_text(game))
        screens.press_until(game, 'Escape', lambda s: page(s) is None, 'the page')
        # In play the first button pauses and fires no more; Back fires.
        field = screens.Field(game)
        screens.new_game(game, reader, field)
        pad.hold_until(0, field.pause_box, 'the pause box from the first button')
        self.assertIsNone(field.shot_column(game.capture()), 'the first button fired')
        screens.press_until(game, 'Return', lambda s: not field.pause_box(s), 'the pause box')
        game.wait_for(field.playing, 'play after the pause')
        pad.hold_until(fake_pad.BACK, lambda s: field.shot_column(s) is not None,
                       'a shot from Back')
        # The third button saves and leaves.
        pad.hold_until(2, reader, 'the menu after the third button')
        self.assertIn('game.sav', os.listdir(game.path('.')))
        game.stop_process()
        # After a restart the page shows the same buttons.
        pad.start()
        menu = screens.wait_for_menu(game, reader, 'the menu after the restart')
        screens.press_until(game, 'F1', lambda s: reader(s) is None, 'the menu')
        again = game.wait_for(page, 'the page after the restart')
        self.assertEqual(again[1][8:11], swapped[1][8:11], 'the pad\'s buttons after a restart')


if __name__ == '__main__':
    harness.main()
