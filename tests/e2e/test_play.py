"""A game played on the real binary: the level caption and the key to begin,
the ship moving and firing, an alien destroyed, the pause box, ESC saving the
game, "Continue Game" resuming it, and "Exit to OS"."""
import time
import unittest

import harness
import screens

LIVES = 6


def widest_gap(columns):
    """The middle of the widest run of consecutive columns."""
    runs, start = [], None
    for x in range(harness.SCREEN_W + 1):
        if x < harness.SCREEN_W and x in columns:
            start = x if start is None else start
        elif start is not None:
            runs.append((x - start, start))
            start = None
    width, start = max(runs)
    return start + width // 2


def picture_region(picture, palette, x1, y1, x2, y2):
    """A region of a saved picture as the screen shows it."""
    return tuple(tuple(palette.rgb[picture.index(x, y)] for x in range(x1, x2 + 1))
                 for y in range(y1, y2 + 1))


class Play(unittest.TestCase):
    def setUp(self):
        self.game = harness.Game('play').start()
        self.addCleanup(self.game.stop)
        self.reader = screens.MenuReader(self.game)
        self.field = screens.Field(self.game)

    def begin_level(self):
        """From the caption to the first frames of play; returns the screens."""
        field = self.field
        caption = self.game.wait_for(lambda s: field.caption_pixels(s) > 0 and s,
                                     'the level caption')
        self.game.screenshot('level_caption.png')
        self.assertFalse(field.alien_columns(caption), 'aliens shown before the key')
        self.assertTrue(field.ship_columns(caption) == [], 'the ship shown before the key')
        self.game.key('Return')
        return caption, self.game.wait_for(lambda s: field.playing(s) and s, 'play to begin')

    def destroy_an_alien(self, screen):
        """Moves the ship under a gap between the bunkers and fires until the score
        changes; returns the first screen that shows the new score."""
        field, game = self.field, self.game
        start = field.ship_left(screen)
        target = widest_gap(field.free_columns(screen)) - 12
        self.assertNotEqual(screens.steer_to(game, field, target), start, 'the ship did not move')
        panel = field.panel(screen)
        end = time.monotonic() + 180
        while True:
            screens.fire(game, field)
            changed = game.wait_for(
                lambda s: (field.panel(s) != panel and s) or field.shot_column(s) is None,
                'the shot to end')
            if changed is not True:
                return changed
            if time.monotonic() > end:
                game.fail('no alien destroyed in three minutes of firing')

    def pause_and_resume(self):
        field, game = self.field, self.game
        boxed = game.hold_until('p', field.pause_box, 'the pause box') and game.last_screen
        game.screenshot('pause.png')
        # Nothing moves while the box is open.
        for _ in range(5):
            self.assertEqual(game.capture().rows, boxed.rows, 'play went on under the pause box')
        game.key('a')
        game.wait_for(lambda s: not field.pause_box(s) and field.field_area(s) !=
                      field.field_area(boxed), 'play to go on after the pause')

    def save_with_escape(self):
        """ESC with no shot of the player's in flight; returns the last screen of
        play, the saved game and its picture."""
        field, game = self.field, self.game
        last = game.wait_for(lambda s: field.shot_column(s) is None and s, 'no shot in flight')
        game.hold_until('Escape', self.reader, 'the menu after ESC')
        self.assertEqual(len(game.read('game.sav')), harness.SAVED_GAME_SIZE, 'game.sav size')
        picture = harness.read_bmp(game.path('dump.scr'))
        self.assertEqual((picture.width, picture.height), (320, 240), 'dump.scr size')
        return last, harness.parse_saved_game(game.read('game.sav')), picture

    def test_a_new_game_is_played_paused_saved_continued_and_left(self):
        game, field, reader = self.game, self.field, self.reader
        menu = screens.wait_for_menu(game, reader)
        menu = screens.move_highlight_to(game, reader, menu, 6)
        for _ in range(LIVES - 4):
            menu = screens.menu_key(game, reader, 'Right', menu)
        screens.choose(game, reader, menu, 1)

        caption, playing = self.begin_level()
        self.assertEqual(field.panel(playing), field.panel(caption), 'the panel changed')
        scored = self.destroy_an_alien(playing)
        game.screenshot('play.png', scored)
        self.pause_and_resume()

        last, saved, picture = self.save_with_escape()
        self.assertEqual(saved['level'], 1)
        self.assertGreaterEqual(saved['score'], 100, 'no alien destroyed in the saved game')
        dead = [n for n in range(1, 13) if saved['enemies'][n]['alive'] == 0]
        self.assertTrue(dead, 'every alien of the saved game is alive')
        panel = picture_region(picture, field.palette, 0, 0, 159, 19)
        self.assertEqual(panel, field.panel(last), 'the saved picture is not the last frame')

        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(menu.states[2], 'other', '"Continue Game" is not offered after ESC')
        menu = screens.menu_key(game, reader, 'Down', menu)
        self.assertEqual(menu.highlight, 2)
        game.screenshot('menu_continue.png')
        game.key('Return')

        # The saved picture comes back and play goes on without a key.
        captions = []

        def resumed(screen):
            captions.append(field.caption_pixels(screen))
            return field.panel(screen) == panel and field.ship_columns(screen) and screen
        first = game.wait_for(resumed, 'the saved picture')
        game.wait_for(lambda s: resumed(s) and field.field_area(s) != field.field_area(first),
                      'play to go on after "Continue Game"')
        self.assertEqual(max(captions), 0, 'a level caption after "Continue Game"')

        last, again, _ = self.save_with_escape()
        self.assertEqual(again['level'], saved['level'], 'level after continuing')
        self.assertGreaterEqual(again['score'], saved['score'], 'score after continuing')
        self.assertLessEqual(again['lives'], saved['lives'], 'lives after continuing')
        self.assertEqual([again['enemies'][n]['alive'] for n in dead], [0] * len(dead),
                         'a destroyed alien came back')

        menu = screens.wait_for_menu(game, reader)
        screens.choose(game, reader, menu, 7)
        self.assertEqual(game.wait_exit(), 0, 'exit status of "Exit to OS"')
        self.assertTrue(screens.exists_empty(game, 'game.sav'), 'game.sav emptied on exit')
        self.assertTrue(screens.exists_empty(game, 'dump.scr'), 'dump.scr emptied on exit')


if __name__ == '__main__':
    harness.main()
