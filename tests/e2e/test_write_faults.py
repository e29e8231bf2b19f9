"""Writes that fail under the real binary: on a full file system, past a
file-size limit and in a read-only folder, a failed save keeps the last saved
game whole and offered, a failed high-score write keeps the table whole, and
the game plays on and saves again once writing works."""
import os
import unittest

import faults
import harness
import screens

# Deliberately out of order: a table the game managed to write back would be
# sorted. Every row beats the score of a game lost without a shot fired.
TABLE = [('Ruth', 100 * n) for n in range(1, 16)]
TABLE_BYTES = screens.write_scores(TABLE)


def conditions():
    kinds = [faults.FileSizeLimit]
    if faults.can_mount():
        kinds += [faults.FullFolder, faults.ReadOnlyFolder]
    elif os.geteuid() != 0:
        kinds += [faults.ReadOnlyFolder]
    else:
        print('note: root without mount: no full or read-only folder can be made here')
    return kinds


class FailedWrites(unittest.TestCase):
    def test_failed_writes_keep_the_saved_game_and_the_table(self):
        for kind in conditions():
            print('case: %s' % kind.name, flush=True)
            with self.subTest(case=kind.name):
                game = faults.FaultGame('write-faults', files={'hiscores.lst': TABLE_BYTES})
                condition = kind(game)
                try:
                    self.check(game, condition)
                finally:
                    if game.process and game.process.poll() is None:
                        game.process.terminate()
                        game.process.wait(10)
                    condition.close()
                    game.stop()

    def files_are(self, game, expected, what):
        for name, content in expected.items():
            actual = faults.read_or_empty(game, name)
            self.assertTrue(actual == content, '%s changed %s (%d bytes, were %d)' %
                            (name, what, len(actual), len(content)))
        left = [n for n in faults.TEMPORARY_FILES if os.path.exists(game.path(n))]
        self.assertEqual(left, [], 'temporary files left %s' % what)

    def check(self, game, condition):
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        menu = screens.escape_to_menu(game, reader)
        saved = {'game.sav': game.read('game.sav'), 'dump.scr': game.read('dump.scr')}
        self.assertEqual(len(saved['game.sav']), harness.SAVED_GAME_SIZE, 'the first save')
        self.assertIsNone(faults.picture_fault(saved['dump.scr']))

        condition.break_writes()
        for attempt in ('first', 'second'):
            screens.continue_game(game, reader, field, menu)
            # Moved, so that a save that got through would differ.
            screens.move_ship(game, field, 'Right' if attempt == 'first' else 'Left')
            menu = screens.escape_to_menu(game, reader)
            self.files_are(game, saved, 'by the %s failed save' % attempt)
            self.assertEqual(menu.states[2], 'other', 'the last saved game is not offered')

        # A game lost with the table unwritable: the game-over story, no name
        # to ask for, the table shown, and the file as it was.
        condition.mend_writes()
        lethal = screens.lethal(saved['game.sav'])
        game.write('game.sav', lethal)
        condition.break_table_writes()
        screens.lose_the_game(game, reader, field, menu)
        story = screens.game_over_story(field.palette)
        screens.press_until(game, 'Return', lambda s: not story(s), 'the game-over story')
        screens.cycling_table(game)
        screens.press_until(game, 'space', lambda s: screens.high_score_table(s) is None,
                           'the table')
        menu = screens.wait_for_menu(game, reader, 'the menu after the game was lost')
        self.files_are(game, {'hiscores.lst': TABLE_BYTES}, 'by the failed table write')
        # Emptying the saved game needs no free space, but no folder that
        # cannot be written: a lost game then stays offered, whole.
        left = faults.read_or_empty(game, 'game.sav')
        self.assertIn(left, (b'', lethal), 'game.sav after the lost game')
        self.assertEqual(menu.states[2], 'other' if left else 'unavailable',
                         '"Continue Game" offered for a game.sav of %d bytes' % len(left))

        condition.mend_writes()
        screens.new_game(game, reader, field, menu)
        screens.escape_to_menu(game, reader)
        again = game.read('game.sav')
        self.assertEqual(len(again), harness.SAVED_GAME_SIZE, 'no save once writing works again')
        self.assertIsNone(faults.saved_game_fault(again))
        self.assertIsNone(faults.sanitizer_report(game))


if __name__ == '__main__':
    harness.main()
