"""Victory on the real binary: a saved game of level ten with one alien left
takes the place of a game saved with ESC, is continued and cleared; then the
victory story, the name entry, the new top row, and a new game on a cleared
field."""
import time
import unittest

import harness
import screens

NAME = 'Ada'
SCORE = 12345
ALIVE = 22  # row 6, column 2 of level ten's 4 x 6 formation


def level_ten_with_one_alien(game):
    """A saved game as the game itself would write one; the formation neither
    marches nor fires, so the test can take its time to aim."""
    bitmaps = harness.datafile_bitmaps(game.path('sprites.dat'))
    enemies = [{}]
    for n in range(1, 25):
        column, row = (n - 1) % 4, (n - 1) // 4
        width, height, _ = bitmaps[3 + 2 * column]  # frame 0 of kind `column`
        enemies.append({'x': 5 + 31 * column, 'y': 26 + 27 * row, 'w': width, 'h': height,
                        'sprite_base': 18 + 2 * column, 'frame': 0, 'cooldown': 1,
                        'alive': -1 if n == ALIVE else 0})
    shots = [{'colour_rising': -1} for _ in range(100)]
    return harness.saved_game_bytes({
        'level': 10, 'lives': 2, 'columns': 4, 'rows': 6, 'score': SCORE, 'player_x': 150,
        'player_y': 215, 'player_frame': 0, 'shots_in_flight': 0, 'march_direction': 1,
        'fire_odds': 1000000, 'march_period': 1000000, 'enemies': enemies,
        'player_shots': [{} for _ in range(10)], 'enemy_shots': shots})


def black_snapshot(game):
    palette = harness.read_palette_file(game.path('quasmoor.pal'))
    return harness.bmp_bytes(320, 240, bytes(320 * 240), palette.components)


class Victory(unittest.TestCase):
    def shoot_the_last_alien(self, game, field):
        """Learns where the ship's shot leaves, then aims at the alien's fullest
        column and fires until a shot ends with no alien left; returns the
        victory story."""
        story = screens.victory_story(game)
        game.wait_for(field.playing, 'the resumed game')
        offset = None
        for _ in range(10):
            left = field.ship_left(game.capture())
            column = screens.fire(game, field)
            if column is not None and offset is None:
                offset = column - left
            # Whether the shot struck shows only once it has ended: a key sent
            # before then may find the level cleared and the story reading keys.
            ended = game.wait_for(lambda s: field.shot_column(s) is None and s,
                                  'the shot to end')
            aliens = field.alien_columns(ended)
            if not aliens:
                break
            if offset is not None:
                target = max(sorted(aliens), key=lambda x: aliens[x])
                screens.steer_to(game, field, target - offset)
        return game.wait_for(lambda s: story(s) and s, 'the victory story', 120)

    def test_clearing_level_ten_shows_the_victory_and_takes_the_score(self):
        game = harness.Game('victory')
        self.addCleanup(game.stop)
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)

        menu = screens.wait_for_menu(game, reader)
        self.assertEqual(menu.states[2], 'unavailable')
        # A continued game keeps what the file does not hold, the ship's size
        # among them, from the level begun before the save; a game continued
        # straight after start-up would have a ship of no size that leaves
        # trails. So a level is begun and saved with ESC, and the fixture then
        # takes the place of that save (the game empties both files at start-up).
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        game.key('Return')
        game.wait_for(field.playing, 'play to begin')
        menu = game.hold_until('Escape', reader, 'the menu after ESC')
        game.write('game.sav', level_ten_with_one_alien(game))
        game.write('dump.scr', black_snapshot(game))
        screens.choose(game, reader, menu, 3)
        before = screens.cycling_table(game)
        game.key('space')
        menu = screens.wait_for_menu(game, reader, 'the menu after the table')
        self.assertEqual(menu.states[2], 'other', 'the saved game is not offered')
        screens.choose(game, reader, menu, 2)

        victory = self.shoot_the_last_alien(game, field)
        game.screenshot('victory.png', victory)
        game.key('Return')
        game.wait_for(screens.name_entry(field.palette), 'the name entry')
        game.key('shift+a', 'd', 'a')
        game.wait_for(screens.typed_name(field.palette), 'the name typed')
        game.key('Return')

        after = screens.cycling_table(game)
        rows = screens.read_scores(game)
        self.assertEqual(rows[0], (NAME, SCORE + 100), 'the new top row in hiscores.lst')
        self.assertEqual(rows[1], ('Bartleby the Lamp Oiler', 10000))
        self.assertEqual(rows[14], ('Pip and Tuck', 600), 'the last row is not dropped')
        self.assertNotEqual(after[1], before[1], 'no new top row on the table')
        for i in range(2, 16):
            self.assertEqual(after[i], before[i - 1], 'table row %d is not moved down' % i)
        game.key('space')

        menu = screens.wait_for_menu(game, reader, 'the menu after the victory')
        self.assertEqual(menu.states[2], 'unavailable', '"Continue Game" offered after victory')
        self.assertTrue(screens.exists_empty(game, 'game.sav'), 'game.sav emptied')
        self.assertTrue(screens.exists_empty(game, 'dump.scr'), 'dump.scr emptied')

        # The next game starts on a cleared field, not on the victory picture.
        screens.choose(game, reader, menu, 1)
        caption = game.wait_for(lambda s: field.caption_pixels(s) > 0 and s, 'the caption')
        self.assertEqual(caption.count(0, 30, 319, 80, [screens.BLACK]), 320 * 51,
                         'the victory picture shows under the next level')


if __name__ == '__main__':
    harness.main()
