"""Name entry on the real binary with keys that deliver no printable
character: Ctrl+letters give control characters (Ctrl+J a newline, Ctrl+M a
carriage return), Alt+letters and Tab others. They must leave the name alone,
so "hiscores.lst" keeps fifteen whole entries and the new score."""
import unittest

import faults
import harness
import screens

SCORE = 777
TABLE = [('Vega Squadron', 9000), ('Old Tom', 8000), ('Miss Adler', 7000), ('Rook', 6000),
         ('Captain Pell', 5000), ('Hatty', 4000), ('Brannock', 3000), ('Joss', 2000),
         ('Ingrid of Sule', 1000), ('Weaver', 700), ('The Twins', 300), ('Ostry', 100),
         ('Nobody Yet', 50), ('Ghost', 20), ('Lantern', 0)]
# Among ordinary keys: the ones a held Ctrl or Alt turns into other characters.
NAME_KEYS = ['shift+a', 'ctrl+j', 'b', 'ctrl+m', 'alt+a', 'Tab', 'ctrl+h', 'c', 'alt+minus',
             'ctrl+period', 'period']
NAME = 'Abc.'


class NameKeys(unittest.TestCase):
    def test_control_characters_stay_out_of_the_name_and_the_file(self):
        game = harness.Game('name-keys', files={'hiscores.lst': screens.write_scores(TABLE)})
        self.addCleanup(game.stop)
        _, field = screens.start_a_lost_game(game, SCORE)
        story = screens.game_over_story(field.palette)
        screens.press_until(game, 'Return', lambda s: not story(s), 'the game-over story')
        name, = game.wait_for(screens.name_entry(field.palette), 'the name entry')
        self.assertEqual(name, frozenset(), 'the name does not start empty')
        game.key(*NAME_KEYS)
        game.key('Return')

        screens.cycling_table(game)
        # Fifteen name lines, each followed by a decimal score line.
        rows = faults.score_rows(game.read('hiscores.lst'))
        self.assertEqual(rows, TABLE[:9] + [(NAME, SCORE)] + TABLE[9:14])
        self.assertIsNone(faults.sanitizer_report(game))


if __name__ == '__main__':
    harness.main()
