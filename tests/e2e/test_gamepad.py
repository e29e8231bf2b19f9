"""The real game played with a gamepad (tests/e2e/fake_pad.cpp stands in for
one) and with keys of the player's own from quasmoor.cfg: the menu, a level,
the pause box and leaving with Back; Start and Back found on a pad laid out
otherwise; a lost game through its pages to the high-score table; remapped
keys and a key given twice; and a game without a pad, which says nothing
about one."""
import configparser
import os
import unittest

import harness
import fake_pad
import screens
from fake_pad import BACK, FULL, START

LIVES = 6  # the menu entry of "Start With Lives"
# A table whose last rows any finished game beats.
TABLE = [('Vega Squadron', 9000), ('Old Tom', 8000), ('Miss Adler', 7000), ('Rook', 6000),
         ('Captain Pell', 5000), ('Hatty', 4000), ('Brannock', 3000), ('Joss', 2000),
         ('Ingrid of Sule', 1000), ('Weaver', 500), ('The Twins', 300), ('Ostry', 100),
         ('Nobody Yet', 0), ('Ghost', -10), ('Lantern', -20)]
NAME = 'Pad'
# What a game leaves in its folder, besides the data files: its own three
# files, the harness's logs and the pad's pipe.
LEFT_BEHIND = {'hiscores.lst', 'game.sav', 'dump.scr', 'stdout.txt', 'stderr.txt', fake_pad.FIFO}
# Inputs that mean nothing on the title menu: buttons other than the two that
# choose and the fourth, which opens the settings page, Back (as ESC), the
# sticks inside their dead zone, the triggers.
IDLE_BUTTONS_ON_MENU = (2, 4, BACK)
SETTINGS_BUTTON = 3
IDLE_AXES_ON_MENU = ((1, 8000), (7, -8000), (0, 8000), (2, FULL), (5, FULL))
# Axes held where the ship must stay: a quarter of the stick's travel, inside
# the dead zone of a third; a trigger pulled (the pair the library makes of
# axes 2 and 3 is not a steering stick).
IDLE_IN_PLAY = [(0, -8000), (0, 8000), (6, 8000), (2, FULL)]
# A pad laid out as many older ones are: Back and Start the ninth and tenth
# buttons, where the common pad has its second triggers.
OLDER_LAYOUT = [fake_pad.BTN[name] for name in
                ('A', 'B', 'X', 'Y', 'TL', 'TR', 'TL2', 'TR2', 'SELECT', 'START', 'MODE')]


def highlight_on(reader, entry):
    def look(screen):
        view = reader(screen)
        return view if view and view.highlight == entry else None
    return look


def ship_at_most(field, left):
    return lambda s: (field.ship_left(s) or 1000) <= left


def ship_at_least(field, left):
    return lambda s: (field.ship_left(s) or 0) >= left


def fired(field, before):
    """A reader true once the player's shot shows or has left its mark since
    the screen `before`: the score changed, or a bunker chipped. A shot into
    the bunker just above the ship ends within a few frames, before a capture
    on a busy machine may see it, and a held key fires only once."""
    panel, bunkers = field.panel(before), field.bunkers(before)
    return lambda s: (field.shot_column(s) is not None or field.panel(s) != panel or
                      field.bunkers(s) != bunkers)


def calm(saved):
    """A saved game whose aliens hold their fire, and whose shots in flight as
    it was saved are gone: continued, its ship stands in the open for as long
    as the checks of play take."""
    state = harness.parse_saved_game(saved)
    state['fire_odds'] = 2 ** 31 - 1
    state['enemy_shots'] = [{} for _ in state['enemy_shots']]
    return harness.saved_game_bytes(state)


def home_files():
    """The files of the home folder and their bytes (None for a folder)."""
    home = os.environ['HOME']
    found = {}
    for name in os.listdir(home):
        path = os.path.join(home, name)
        found[name] = None
        if os.path.isfile(path):
            with open(path, 'rb') as f:
                found[name] = f.read()
    return found


def read_keys_section(game):
    settings = configparser.ConfigParser()
    settings.read_string(game.read('quasmoor.cfg').decode())
    return dict(settings['keys']) if settings.has_section('keys') else {}


class Gamepad(unittest.TestCase):
    def new_pad_game(self, name, files=None, buttons=None):
        game = harness.Game(name, files=files)
        self.addCleanup(game.stop)
        pad = fake_pad.Pad(game, buttons)
        self.addCleanup(pad.close)
        pad.start()
        return game, pad, screens.MenuReader(game), screens.Field(game)

    def push(self, game, reader, menu, given):
        """One input that must move the menu by one step: the menu once it has
        changed, checked to change no further."""
        menu = screens.menu_key(game, reader, given, menu)
        nothing = fake_pad.Input('nothing more', lambda: None)
        return screens.menu_key(game, reader, nothing, menu, changes=False, grace=0.4)

    def test_the_fourth_button_opens_the_settings_page_and_closes_it(self):
        game, pad, reader, _ = self.new_pad_game('pad-settings')
        menu = screens.wait_for_menu(game, reader)
        menu = self.push(game, reader, menu, pad.nudging(1, FULL))
        page = screens.settings_page(game, pad=True)
        screens.press_until(game, pad.tapping(SETTINGS_BUTTON), lambda s: reader(s) is None,
                            'the menu')
        view = game.wait_for(page, 'the settings page')
        self.assertEqual(view[0], 0, 'the page starts on "Screen"')
        screens.press_until(game, pad.tapping(SETTINGS_BUTTON), lambda s: page(s) is None,
                            'the page')
        again = screens.wait_for_menu(game, reader, 'the menu again')
        self.assertEqual((again.states, again.masks), (menu.states, menu.masks))

    def test_a_pad_moves_through_the_menu_and_plays_a_level(self):
        game, pad, reader, field = self.new_pad_game('pad-play')
        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(menu.highlight, 1)

        # Held, an input repeats: the stick down to the last entry, the d-pad up again.
        pad.tilt_until(1, FULL, highlight_on(reader, 7), 'the highlight held down to the end')
        menu = pad.tilt_until(7, -FULL, highlight_on(reader, 1), 'the highlight held up again')
        # One push, one entry ("Continue Game" is not offered, so it is skipped).
        for axis, value, entry in ((1, FULL, 3), (1, FULL, 4), (7, FULL, 5), (7, FULL, 6),
                                   (7, -FULL, 5), (1, -FULL, 4), (1, FULL, 5), (7, FULL, 6)):
            menu = self.push(game, reader, menu, pad.nudging(axis, value))
            self.assertEqual(menu.highlight, entry, 'after axis %d at %d' % (axis, value))

        # Left and right on either stick step the lives: 4, 5, 4, 3, 4, 5.
        shown = {4: menu.masks[LIVES]}
        for axis, value, lives in ((0, FULL, 5), (6, -FULL, 4), (0, -FULL, 3), (6, FULL, 4),
                                   (0, FULL, 5)):
            menu = self.push(game, reader, menu, pad.nudging(axis, value))
            self.assertEqual(menu.highlight, LIVES)
            if lives in shown:
                self.assertEqual(menu.masks[LIVES], shown[lives], '%d lives, shown anew' % lives)
            else:
                self.assertNotIn(menu.masks[LIVES], shown.values(), '%d lives' % lives)
                shown[lives] = menu.masks[LIVES]
        idle = ([pad.tapping(button) for button in IDLE_BUTTONS_ON_MENU] +
                [pad.nudging(axis, value) for axis, value in IDLE_AXES_ON_MENU])
        for given in idle:
            menu = screens.menu_key(game, reader, given, menu, changes=False)

        down, up = pad.nudging(1, FULL), pad.nudging(1, -FULL)
        menu = screens.move_highlight_to(game, reader, menu, 1, down, up)
        screens.press_until(game, pad.tapping(0), lambda s: reader(s) is None, 'the menu')
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        screens.press_until(game, pad.tapping(1), lambda s: field.caption_pixels(s) == 0,
                            'the level caption')
        game.wait_for(field.playing, 'play to begin')

        # Back saves the game and goes to the title menu, as ESC does; the
        # game goes on, calm, for the checks of play.
        pad.hold_until(BACK, reader, 'the menu after Back')
        saved = game.read('game.sav')
        state = harness.parse_saved_game(saved)
        self.assertEqual((state['level'], state['lives']), (1, 4), 'level and ships in reserve')
        game.write('game.sav', calm(saved))
        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(menu.states[2], 'other', '"Continue Game" is not offered after Back')
        menu = screens.move_highlight_to(game, reader, menu, 2, down, up)
        screens.press_until(game, pad.tapping(0), lambda s: reader(s) is None, 'the menu')
        game.wait_for(field.playing, 'the continued game')

        # At rest (the triggers at their far end) the ship stays where it is.
        start = game.wait_for(field.ship_left, 'the ship')
        screens.holds(game, lambda s: field.ship_left(s) == start, 'the ship moved at rest')
        pad.tilt_until(6, FULL, ship_at_least(field, start + 42), 'the ship right on the hat')
        pad.tilt_until(0, -FULL, ship_at_most(field, start + 34), 'the ship left on the stick')
        for axis, value in IDLE_IN_PLAY:
            with self.subTest(axis=axis, value=value):
                here = game.wait_for(screens.settled(field.ship_left), 'the ship at rest')
                pad.axis(axis, value)
                screens.holds(game, lambda s: field.ship_left(s) == here,
                              'the ship moved with axis %d at %d' % (axis, value))
                pad.axis(axis, fake_pad.at_rest(axis))
        game.screenshot('pad_play.png')

        # Button 0 fires once however long it is held, and again when pressed again.
        screen = game.wait_for(lambda s: field.shot_column(s) is None and s, 'no shot in flight')
        pad.press(0)
        game.wait_for(fired(field, screen), 'a shot on button 0')
        screen = game.wait_for(lambda s: field.shot_column(s) is None and s, 'the shot to end')
        screens.holds(game, lambda s: not fired(field, screen)(s), 'a second shot, button 0 held',
                      1.5)
        pad.release(0)
        # Held until the shot shows: a tap that begins and ends between two of
        # the game's looks at the pad (a frame, long on a busy machine) is never seen.
        pad.hold_until(0, fired(field, screen), 'a shot on button 0 pressed again')

        # Start opens the pause box. Neither Start nor a button already down
        # as it shows (4, pressed in play) closes it, held or let go; that
        # button pressed again does.
        pad.press(4)
        pad.press(START)
        boxed = game.wait_for(field.pause_box, 'the pause box on Start') and game.last_screen
        game.screenshot('pad_pause.png')
        pad.release(START)
        screens.holds(game, lambda s: s.rows == boxed.rows, 'play went on, button 4 held')
        pad.release(4)
        screens.holds(game, lambda s: s.rows == boxed.rows, 'play went on, button 4 let go')
        pad.hold_until(4, lambda s: not field.pause_box(s), 'the pause box to close on button 4')
        game.wait_for(lambda s: field.field_area(s) != field.field_area(boxed),
                      'play to go on after button 4')

        game.wait_for(lambda s: field.shot_column(s) is None, 'no shot in flight')
        pad.hold_until(BACK, reader, 'the menu after Back')
        self.assertEqual(harness.parse_saved_game(game.read('game.sav'))['level'], 1)

    def test_a_pad_of_one_button_named_start_fires_and_pauses_with_it(self):
        game, pad, reader, field = self.new_pad_game('pad-one-button',
                                                     buttons=[fake_pad.BTN['START']])
        screens.new_game(game, reader, field)
        pad.hold_until(0, field.pause_box, 'the pause box on the only button, named Start')

    def test_start_and_back_are_the_buttons_the_pad_names_so(self):
        game, pad, reader, field = self.new_pad_game('pad-layout', buttons=OLDER_LAYOUT)
        screens.new_game(game, reader, field)
        pad.hold_until(8, reader, 'the menu after Back, the ninth button')
        game.write('game.sav', calm(game.read('game.sav')))
        menu = screens.wait_for_menu(game, reader)
        menu = screens.move_highlight_to(game, reader, menu, 2)
        screens.press_until(game, pad.tapping(0), lambda s: reader(s) is None, 'the menu')
        game.wait_for(field.playing, 'the continued game')
        # The common pad's Back and Start are second triggers here: nothing in play.
        for button in (6, 7):
            pad.press(button)
            screens.holds(game, lambda s: field.playing(s) and not field.pause_box(s),
                          'button %d did something in play' % button)
            pad.release(button)
        pad.hold_until(9, field.pause_box, 'the pause box on Start, the tenth button')
        pad.hold_until(1, lambda s: not field.pause_box(s), 'the pause box to close on button 1')

    def test_a_game_lost_on_the_pad_goes_through_its_pages_to_the_table(self):
        home_before = home_files()
        game, pad, reader, field = self.new_pad_game(
            'pad-over', files={'hiscores.lst': screens.write_scores(TABLE)})
        palette = field.palette
        down, up = pad.nudging(7, FULL), pad.nudging(7, -FULL)

        # Level 8 with one ship, chosen with the d-pad and Start: a game lost soon.
        menu = screens.wait_for_menu(game, reader)
        menu = screens.move_highlight_to(game, reader, menu, 5, down, up)
        for _ in range(7):
            menu = screens.menu_key(game, reader, pad.nudging(6, FULL), menu)
        menu = screens.menu_key(game, reader, down, menu)
        for _ in range(3):
            menu = screens.menu_key(game, reader, pad.nudging(6, -FULL), menu)
        menu = screens.move_highlight_to(game, reader, menu, 1, down, up)
        screens.press_until(game, pad.tapping(START), lambda s: reader(s) is None, 'the menu')
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        screens.press_until(game, pad.tapping(2), lambda s: field.caption_pixels(s) == 0,
                            'the level caption')
        game.wait_for(field.playing, 'play to begin')

        # Out from under the first bunker, where the aliens' shots find the
        # ship; button 3 goes down during play and stays down as the page shows.
        story = screens.game_over_story(palette)
        pad.tilt_until(6, FULL, lambda s: story(s) or ship_at_least(field, 52)(s),
                       'the ship out in the open')
        pad.press(3)
        game.wait_for(story, 'the game-over story (button 3 held)', 180)
        screens.holds(game, story, 'the story went on a button held before it showed')
        pad.release(3)
        screens.holds(game, story, 'the story went on letting go of a button')
        screens.press_until(game, pad.tapping(3), lambda s: not story(s), 'the game-over story')

        # Letters from the keyboard; a button without a meaning adds none and
        # does not end the entry; button 0 ends it.
        name, = game.wait_for(screens.name_entry(palette), 'the name entry')
        self.assertEqual(name, frozenset(), 'the name does not start empty')
        game.key('shift+p', 'a', 'd')
        typed = game.wait_for(screens.settled(screens.typed_name(palette)), 'the name typed')
        pad.tap(4)
        screens.holds(game, lambda s: screens.typed_name(palette)(s) == typed,
                      'button 4 changed the name entry')
        # Held as the table shows, button 0 does not leave the table as well.
        pad.press(0)
        screens.cycling_table(game)
        screens.holds(game, screens.high_score_table, 'the table went, button 0 held')
        pad.release(0)
        screens.holds(game, screens.high_score_table, 'the table went on letting go of button 0')
        rows = screens.read_scores(game)
        mine = [row for row in rows if row[0] == NAME]
        self.assertEqual(len(mine), 1, 'the new row in hiscores.lst: %r' % rows)
        place = len([row for row in TABLE if row[1] >= mine[0][1]])
        self.assertEqual(rows, TABLE[:place] + mine + TABLE[place:14])
        screens.press_until(game, pad.tapping(1), lambda s: screens.high_score_table(s) is None,
                            'the table')

        menu = screens.wait_for_menu(game, reader, 'the menu after the table')
        self.assertEqual(menu.states[2], 'unavailable', '"Continue Game" offered after the end')
        menu = screens.move_highlight_to(game, reader, menu, 7, down, up)
        screens.press_until(game, pad.tapping(0), lambda s: reader(s) is None, 'the menu')
        self.assertEqual(game.wait_exit(), 0, 'exit status of "Exit to OS"')
        # No joystick calibration or other file left behind, here or at home.
        self.assertEqual(set(os.listdir(game.folder)), set(harness.DATA_FILES) | LEFT_BEHIND)
        self.assertEqual(home_files(), home_before, 'the home folder changed')

    def test_a_pad_pulled_out_in_play_lets_go_and_pauses(self):
        game, pad, reader, field = self.new_pad_game('pad-pulled-in-play')
        screens.new_game(game, reader, field)
        menu = screens.escape_to_menu(game, reader)
        game.write('game.sav', calm(game.read('game.sav')))
        screens.continue_game(game, reader, field, menu)
        start = game.wait_for(field.ship_left, 'the ship')
        # Pulled out with the d-pad held right. (No shot: one that strikes an
        # alien quickens the formation's fire, and the game is calm no more.
        # A button held is let go of as the d-pad is: Gamepad.APadLostLetsGoOfEverything.)
        pad.axis(6, FULL)
        game.wait_for(ship_at_least(field, start + 20), 'the ship right on the d-pad')
        pad.unplug()
        boxed = game.wait_for(lambda s: field.pause_box(s) and s, 'the pause box, the pad out')
        here = field.ship_left(boxed)
        screens.press_until(game, 'b', lambda s: not field.pause_box(s), 'the pause box')
        # Nothing of the pad stays held: the ship stays, play goes on, no box.
        screens.holds(game, lambda s: (field.playing(s) and field.ship_left(s) == here and
                                       not field.pause_box(s)),
                      'the pad pulled out still steers or pauses', 1.5)
        # The keyboard game goes on as it was.
        game.hold_until('Right', ship_at_least(field, here + 6), 'the ship right on the keys')
        screens.escape_to_menu(game, reader)

    def test_a_pad_pulled_out_on_the_menu_stops_there(self):
        game, pad, reader, field = self.new_pad_game('pad-pulled-on-menu')
        screens.wait_for_menu(game, reader)
        highlight = lambda s: reader(s) and reader(s).highlight  # noqa: E731
        # Pulled out with the stick held down, which repeats: the highlight
        # stops, and the keys take it back up where it stays.
        pad.axis(1, FULL)
        game.wait_for(lambda s: (highlight(s) or 1) > 1, 'the highlight down on the stick')
        pad.unplug()
        game.wait_for(screens.settled(highlight, 1.0), 'the highlight to stop')
        menu = screens.move_highlight_to(game, reader, reader(game.last_screen), 1)
        screens.holds(game, lambda s: highlight(s) == 1, 'the menu moved with the pad out', 1.5)
        screens.new_game(game, reader, field, menu)

    def keys_do_nothing(self, game, field, keys):
        """Holds each key in turn with the ship at rest: the ship stays, no shot
        flies, no box opens and play goes on."""
        for key in keys:
            here = game.wait_for(screens.settled(field.ship_left), 'the ship at rest')
            before = game.last_screen
            game.key_down(key)
            screens.holds(game, lambda s: (field.playing(s) and field.ship_left(s) == here and
                                           not field.pause_box(s) and not fired(field, before)(s)),
                          '%s still does something in play' % key)
            game.key_up(key)

    def test_keys_of_the_players_own_play_a_level(self):
        game = harness.Game('own-keys', files={
            'quasmoor.cfg': b'[keys]\nleft = A\nright = D\nfire = LCONTROL\n'})
        self.addCleanup(game.stop)
        # An option makes the game write its display choice into the same file.
        game.start(args=('--fullscreen',))
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        self.assertEqual(read_keys_section(game),
                         {'left': 'A', 'right': 'D', 'fire': 'LCONTROL'},
                         'the keys in quasmoor.cfg after the display choice was written')
        # ESC, left as it was, saves and leaves; the game goes on calm.
        menu = screens.escape_to_menu(game, reader)
        game.write('game.sav', calm(game.read('game.sav')))
        screens.continue_game(game, reader, field, menu)

        start = game.wait_for(field.ship_left, 'the ship')
        game.hold_until('d', ship_at_least(field, start + 42), 'the ship to go right on D')
        game.hold_until('a', ship_at_most(field, start + 34), 'the ship to go left on A')
        self.keys_do_nothing(game, field, ('Left', 'Right', 'space'))
        screen = game.wait_for(lambda s: field.shot_column(s) is None and s, 'no shot in flight')
        game.hold_until('Control_L', fired(field, screen), 'a shot on Left Ctrl')

    def test_a_key_given_to_two_actions_leaves_both_at_their_defaults(self):
        # The clash spoils fire and pause only: the other lines still count,
        # with their several and differently written key names.
        game = harness.Game('clashing-keys', files={
            'quasmoor.cfg': b'[keys]\nleft = a Left\nfire = X\npause = x\nquit = q\n'})
        self.addCleanup(game.stop)
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        # Said on stderr, of the two actions the clash spoilt and of no other.
        said = game.output()[1]
        for action in ('fire', 'pause'):
            self.assertIn(action, said, 'stderr does not name the clash')
        for action in ('left', 'quit'):
            self.assertNotIn(action, said, 'stderr speaks of a line without fault')
        menu = game.hold_until('q', reader, 'the menu after Q')
        game.write('game.sav', calm(game.read('game.sav')))
        screens.continue_game(game, reader, field, menu)

        start = game.wait_for(field.ship_left, 'the ship')
        game.hold_until('Right', ship_at_least(field, start + 42), 'the ship to go right')
        game.hold_until('a', ship_at_most(field, start + 34), 'the ship to go left on A')
        game.hold_until('Left', ship_at_most(field, start + 26), 'the ship to go left on LEFT')
        self.keys_do_nothing(game, field, ('x', 'Escape'))
        screen = game.wait_for(lambda s: field.shot_column(s) is None and s, 'no shot in flight')
        game.hold_until('space', fired(field, screen), 'a shot on SPACE')
        game.hold_until('p', field.pause_box, 'the pause box on P')
        game.key('b')
        game.wait_for(lambda s: not field.pause_box(s), 'the pause box to close')

    def test_without_a_pad_the_game_plays_and_says_nothing_of_one(self):
        game = harness.Game('no-pad')
        self.addCleanup(game.stop)
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        start = game.wait_for(field.ship_left, 'the ship')
        game.hold_until('Right', ship_at_least(field, start + 34), 'the ship out in the open')
        screens.fire(game, field)
        menu = screens.escape_to_menu(game, reader)
        screens.choose(game, reader, menu, 7)
        self.assertEqual(game.wait_exit(), 0, 'exit status of "Exit to OS"')
        said = [line for line in game.output()[1].splitlines()
                if any(word in line.lower() for word in ('joystick', 'gamepad', 'js0'))]
        self.assertEqual(said, [], 'stderr speaks of a joystick')


if __name__ == '__main__':
    harness.main()
