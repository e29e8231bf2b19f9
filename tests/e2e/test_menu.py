"""The title menu of the real binary: the highlight, the three settings and
their bounds, what a return to the menu keeps, "See High Scores", and the
settings' effect on a new game."""
import unittest

import harness
import screens

SPEED, LEVEL, LIVES = 4, 5, 6


class Menu(unittest.TestCase):
    def setUp(self):
        self.game = harness.Game('menu').start()
        self.addCleanup(self.game.stop)
        self.reader = screens.MenuReader(self.game)

    def key(self, menu, key, changes=True):
        return screens.menu_key(self.game, self.reader, key, menu, changes)

    def sweep(self, menu, entry, key, start, stop, shown, bound=True):
        """Steps a setting from start to stop, one key each, then, when stop is
        a bound, once more against it. shown maps values to the text seen for them: a value
        met again must look as before, a new one unlike any other."""
        step = 1 if stop > start else -1
        for value in range(start + step, stop + step, step):
            menu = self.key(menu, key)
            self.assertEqual(menu.highlight, entry)
            if value in shown:
                self.assertEqual(menu.masks[entry], shown[value],
                                 'entry %d does not show %d as before' % (entry, value))
            else:
                self.assertNotIn(menu.masks[entry], shown.values(),
                                 'entry %d shows %d like another value' % (entry, value))
                shown[value] = menu.masks[entry]
        return self.key(menu, key, changes=False) if bound else menu

    def test_settings_keep_their_bounds_and_only_speed_outlives_a_visit(self):
        menu = screens.wait_for_menu(self.game, self.reader)
        first = menu
        self.assertEqual(menu.highlight, 1)
        self.assertEqual(menu.states[2], 'unavailable', 'a fresh start offers a saved game')
        menu = self.key(menu, 'Up', changes=False)
        menu = self.key(menu, 'Down')
        self.assertEqual(menu.highlight, 3, 'Down does not skip the unavailable entry')
        menu = self.key(menu, 'Up')
        self.assertEqual(menu.highlight, 1, 'Up does not skip the unavailable entry')
        menu = self.key(menu, 'Right', changes=False)
        for entry in (3, SPEED):
            menu = self.key(menu, 'Down')
            self.assertEqual(menu.highlight, entry)

        speeds = {7: menu.masks[SPEED]}
        menu = self.sweep(menu, SPEED, 'Right', 7, 20, speeds)
        menu = self.sweep(menu, SPEED, 'Left', 20, 5, speeds)
        self.assertEqual(len(speeds), 16, 'speeds 5 to 20')
        menu = self.sweep(menu, SPEED, 'Right', 5, 12, speeds, bound=False)
        menu = self.key(menu, 'Return', changes=False)

        menu = self.key(menu, 'Down')
        levels = {1: menu.masks[LEVEL]}
        menu = self.sweep(menu, LEVEL, 'Right', 1, 10, levels)
        menu = self.sweep(menu, LEVEL, 'Left', 10, 1, levels)
        self.assertEqual(len(levels), 10, 'levels 1 to 10')
        menu = self.key(menu, 'Right')

        menu = self.key(menu, 'Down')
        lives = {4: menu.masks[LIVES]}
        menu = self.sweep(menu, LIVES, 'Right', 4, 7, lives)
        menu = self.sweep(menu, LIVES, 'Left', 7, 1, lives)
        self.assertEqual(len(lives), 7, 'lives 1 to 7')

        menu = self.key(menu, 'Down')
        menu = self.key(menu, 'Down', changes=False)
        self.assertEqual(menu.highlight, 7)
        menu = self.key(menu, 'Left', changes=False)
        menu = screens.move_highlight_to(self.game, self.reader, menu, 3)
        self.game.key('Return')

        table = screens.cycling_table(self.game)
        self.game.screenshot('high_scores.png')
        self.assertEqual(len(table), 16, 'a title and fifteen rows')
        rows = screens.read_scores(self.game)
        self.assertEqual(rows[0], ('Bartleby the Lamp Oiler', 10000))
        self.assertEqual(rows[14], ('Ulrich the Clock Winder', 500))
        self.game.key('space')

        menu = screens.wait_for_menu(self.game, self.reader, 'the menu after the table')
        self.assertEqual(menu.highlight, 1, 'the highlight is back on the first entry')
        self.assertEqual(menu.masks[LEVEL], first.masks[LEVEL], 'the level is not back at 1')
        self.assertEqual(menu.masks[LIVES], first.masks[LIVES], 'the lives are not back at 4')
        self.assertNotEqual(menu.masks[SPEED], first.masks[SPEED], 'the speed went back to 7')
        menu = screens.move_highlight_to(self.game, self.reader, menu, SPEED)
        self.assertEqual(menu.masks[SPEED], speeds[12], 'the speed is not 12 any more')

    def test_a_new_game_starts_on_the_chosen_level_with_the_chosen_ships(self):
        menu = screens.wait_for_menu(self.game, self.reader)
        menu = screens.move_highlight_to(self.game, self.reader, menu, LEVEL)
        menu = self.key(self.key(menu, 'Right'), 'Right')
        menu = self.key(menu, 'Down')
        menu = self.key(self.key(menu, 'Left'), 'Left')
        screens.choose(self.game, self.reader, menu, 1)

        field = screens.Field(self.game)
        self.game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        self.game.key('space')
        self.game.wait_for(field.playing, 'play to begin')
        self.game.hold_until('Escape', lambda s: self.reader(s), 'the menu after ESC')
        saved = harness.parse_saved_game(self.game.read('game.sav'))
        self.assertEqual(saved['level'], 3, 'the level of the new game')
        self.assertEqual(saved['lives'], 1, 'two ships chosen leave one in reserve')
        self.assertEqual(saved['score'], 0)


if __name__ == '__main__':
    harness.main()
