"""A game lost to the last ship on the real binary: the game-over story, the
name entry of a qualifying score, the new row in "hiscores.lst" and on the
table, and no "Continue Game" afterwards."""
import unittest

import harness
import screens

# A table whose last rows any finished game beats; the 0 row shows that a new
# score equal to an old one goes below it.
TABLE = [('Vega Squadron', 9000), ('Old Tom', 8000), ('Miss Adler', 7000), ('Rook', 6000),
         ('Captain Pell', 5000), ('Hatty', 4000), ('Brannock', 3000), ('Joss', 2000),
         ('Ingrid of Sule', 1000), ('Weaver', 500), ('The Twins', 300), ('Ostry', 100),
         ('Nobody Yet', 0), ('Ghost', -10), ('Lantern', -20)]
NAME_KEYS = ['shift+z', 'e', 'd', 'd', 'BackSpace', 'minus', '7', 'space', 'period', 'period',
             'exclam', 'slash', 'q']
NAME = 'Zed-7 .q'


class GameOver(unittest.TestCase):
    def test_the_last_ship_lost_ends_the_game_and_enters_the_score(self):
        game = harness.Game('game-over', files={'hiscores.lst': screens.write_scores(TABLE)})
        self.addCleanup(game.stop)
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)
        palette = field.palette

        menu = screens.wait_for_menu(game, reader)
        screens.choose(game, reader, menu, 3)
        before = screens.cycling_table(game)
        game.key('space')

        menu = screens.wait_for_menu(game, reader, 'the menu after the table')
        menu = screens.set_a_quick_game(game, reader, menu)
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        game.key('Return')
        game.wait_for(field.playing, 'play to begin')
        game.hold_until('Escape', reader, 'the menu after ESC')
        saved = harness.parse_saved_game(game.read('game.sav'))
        self.assertEqual((saved['level'], saved['lives']), (8, 0), 'level and reserve saved')

        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(menu.states[2], 'other', '"Continue Game" is not offered')
        screens.choose(game, reader, menu, 2)
        story = screens.game_over_story(palette)
        # Out from under the first bunker, where the aliens' shots find the ship.
        game.wait_for(lambda s: field.ship_columns(s) or story(s), 'the resumed game')
        game.hold_until('Right', lambda s: story(s) or (field.ship_left(s) or 0) >= 52,
                        'the ship out in the open')
        game.wait_for(story, 'the game-over story', 180)
        game.screenshot('game_over.png')
        game.key('Return')

        name, = game.wait_for(screens.name_entry(palette), 'the name entry')
        self.assertEqual(name, frozenset(), 'the name does not start empty')
        game.key(*NAME_KEYS)
        game.wait_for(screens.settled(screens.typed_name(palette)), 'the name typed')
        game.screenshot('name_entry.png')
        game.key('Return')

        after = screens.cycling_table(game)
        game.screenshot('high_scores_new_row.png')
        rows = screens.read_scores(game)
        mine = [row for row in rows if row[0] == NAME]
        self.assertEqual(len(mine), 1, 'the new row in hiscores.lst: %r' % rows)
        score = mine[0][1]
        self.assertGreaterEqual(score, 0)
        place = len([row for row in TABLE if row[1] >= score])
        self.assertEqual(rows, TABLE[:place] + [(NAME, score)] + TABLE[place:14])
        for i in range(1, 16):
            if i <= place:
                self.assertEqual(after[i], before[i], 'table row %d moved' % i)
            elif i > place + 1:
                self.assertEqual(after[i], before[i - 1], 'table row %d is not moved down' % i)
        self.assertNotEqual(after[place + 1], before[place + 1], 'no new row on the table')
        game.key('space')

        menu = screens.wait_for_menu(game, reader, 'the menu after the game')
        self.assertEqual(menu.states[2], 'unavailable', '"Continue Game" offered after the end')
        self.assertTrue(screens.exists_empty(game, 'game.sav'), 'game.sav emptied')
        self.assertTrue(screens.exists_empty(game, 'dump.scr'), 'dump.scr emptied')


if __name__ == '__main__':
    harness.main()
