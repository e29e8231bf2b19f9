"""Writes that fail under the real binary: on a full file system, past a
file-size limit and in a read-only folder, a failed save says so on a page
that waits for a key and keeps the last saved game whole and offered, a failed
high-score write keeps the table whole and shows the player's row all the
same with a line saying it could not be kept, and the game plays on and saves
again once writing works."""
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


def close_page(game, field, reader):
    """A key on the page of a failed save: the game goes on to the menu."""
    press_until_gone = lambda s: field.save_failure_page(s) is None
    screens.press_until(game, 'space', press_until_gone, 'the page of the failed save')
    return screens.wait_for_menu(game, reader, 'the menu after the page')


def earn_a_row(game, reader, field, menu):
    """Loses the saved game, which beats the whole table, and types a name;
    returns the table shown afterwards (its text and its note line)."""
    screens.lose_the_game(game, reader, field, menu)
    story = screens.game_over_story(field.palette)
    screens.press_until(game, 'Return', lambda s: not story(s), 'the game-over story')
    game.wait_for(screens.name_entry(field.palette), 'the name entry')
    game.key('Z', 'E', 'D')
    game.wait_for(screens.settled(screens.typed_name(field.palette)), 'the name typed')
    game.key('Return')
    table = screens.cycling_table(game)
    return table, screens.table_note(game.last_screen)


class FailedWrites(unittest.TestCase):
    def test_failed_writes_keep_the_saved_game_and_the_table(self):
        self.pages = {}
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
        # The page says why in a few words: each condition its own reason,
        # and the rest of the page the same (a game saved before is kept).
        reasons = {name: page[1] for name, page in self.pages.items()}
        self.assertEqual(len(set(reasons.values())), len(reasons), 'the reasons shown')
        for line in (0, 2, 3, 4):
            self.assertEqual(len({page[line] for page in self.pages.values()}), 1,
                             'line %d of the page differs between the conditions' % (line + 1))

    def test_a_folder_that_takes_nothing_is_said_once_at_start_up(self):
        kinds = [k for k in conditions() if k is faults.ReadOnlyFolder]
        if not kinds:
            self.skipTest('no read-only folder can be made here')
        line = ('Quasmoor: nothing can be written in this folder (the folder is read-only): '
                'no high score, setting or saved game will be kept.')
        game = faults.FaultGame('read-only-start')
        condition = faults.ReadOnlyFolder(game)
        try:
            condition.break_writes()
            game.start()
            reader, field = screens.MenuReader(game), screens.Field(game)
            screens.new_game(game, reader, field)
            page = screens.escape_to_failure_page(game, field)
            self.assertTrue(page[1], 'no reason on the page')
            close_page(game, field, reader)
            self.assertEqual(game.output()[1].splitlines(), [line], 'standard error')
        finally:
            condition.close()
            game.stop()
        # A folder that takes files says nothing.
        game = faults.FaultGame('writable-start')
        try:
            game.start()
            screens.wait_for_menu(game, screens.MenuReader(game))
            self.assertNotIn('nothing can be written', game.output()[1])
        finally:
            game.stop()

    def files_are(self, game, expected, what):
        for name, content in expected.items():
            actual = faults.read_or_empty(game, name)
            self.assertTrue(actual == content, '%s changed %s (%d bytes, were %d)' %
                            (name, what, len(actual), len(content)))
        self.assertEqual(faults.temporaries(game), [], 'temporary files left %s' % what)

    def check(self, game, condition):
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        menu = screens.escape_to_menu(game, reader)
        saved = {'game.sav': game.read('game.sav'), 'dump.scr': game.read('dump.scr')}
        self.assertEqual(len(saved['game.sav']), harness.SAVED_GAME_SIZE, 'the first save')
        self.assertIsNone(faults.picture_fault(saved['dump.scr']))

        condition.break_writes()
        pages = []
        for attempt in ('first', 'second'):
            screens.continue_game(game, reader, field, menu)
            # Moved, so that a save that got through would differ.
            screens.move_ship(game, field, 'Right' if attempt == 'first' else 'Left')
            pages.append(screens.escape_to_failure_page(game, field))
            if attempt == 'first':
                game.screenshot('save_failed_%s.png' % condition.name.replace(' ', '_'))
            # The page waits for its key: the files are already as they stay.
            screens.holds(game, field.save_failure_page, 'the page of the failed save')
            self.files_are(game, saved, 'by the %s failed save' % attempt)
            menu = close_page(game, field, reader)
            self.files_are(game, saved, 'by the %s failed save' % attempt)
            self.assertEqual(menu.states[2], 'other', 'the last saved game is not offered')
        self.assertEqual(pages[0], pages[1], 'the page of the second failed save')
        self.pages[condition.name] = pages[0]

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
        self.assertFalse(screens.table_note(game.last_screen), 'a line over a score never earned')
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

        # A game that beats the whole table with the table unwritable: its
        # row is shown in the table of that moment with the line that says it
        # could not be kept; once writing works the same row is written and
        # shown without the line.
        condition.mend_writes()
        rich = harness.parse_saved_game(lethal)
        rich['score'] = 5000
        rich = harness.saved_game_bytes(rich)
        game.write('game.sav', rich)
        menu = screens.menu_again(game, reader, menu)
        condition.break_table_writes()
        failed_table, failed_note = earn_a_row(game, reader, field, menu)
        game.screenshot('score_not_kept_%s.png' % condition.name.replace(' ', '_'))
        self.assertTrue(failed_note, 'no line says the score could not be kept')
        screens.press_until(game, 'space', lambda s: screens.high_score_table(s) is None,
                            'the table')
        menu = screens.wait_for_menu(game, reader, 'the menu after the unkept score')
        self.files_are(game, {'hiscores.lst': TABLE_BYTES}, 'by the unkept score')
        condition.mend_writes()
        game.write('game.sav', rich)
        menu = screens.menu_again(game, reader, menu)
        kept_table, kept_note = earn_a_row(game, reader, field, menu)
        self.assertFalse(kept_note, 'the line shows over a score that was kept')
        self.assertEqual(failed_table, kept_table, 'the table shown without the file written')
        rows = faults.score_rows(game.read('hiscores.lst'))
        self.assertEqual(rows[0], ('ZED', 5000))
        self.assertEqual(rows[1:], sorted(TABLE, key=lambda row: -row[1])[:14])
        screens.press_until(game, 'space', lambda s: screens.high_score_table(s) is None,
                            'the table')
        menu = screens.wait_for_menu(game, reader, 'the menu after the kept score')

        screens.new_game(game, reader, field, menu)
        screens.escape_to_menu(game, reader)
        again = game.read('game.sav')
        self.assertEqual(len(again), harness.SAVED_GAME_SIZE, 'no save once writing works again')
        self.assertIsNone(faults.saved_game_fault(again))
        self.assertIsNone(faults.sanitizer_report(game))


if __name__ == '__main__':
    harness.main()
