"""The real binary killed (SIGKILL) in the middle of its writes: a save after
a random number of earlier ones, or the high-score table at the end of a lost
game. What it leaves is always whole: "game.sav" empty or a saved game that a
fresh game offers and continues, "dump.scr" empty or a whole picture, the
table the old one or the new one.

The rounds are random with a seed printed at the start; to replay a failure:
    QUASMOOR_FAULT_SEED=<seed> ctest -R e2e_test_killed_writes
QUASMOOR_KILL_ROUNDS sets the number of rounds (default 8).
"""
import os
import random
import subprocess
import time
import unittest

import faults
import harness
import screens

SEED = int(os.environ.get('QUASMOOR_FAULT_SEED') or random.SystemRandom().randrange(1 << 30))
ROUNDS = int(os.environ.get('QUASMOOR_KILL_ROUNDS') or 8)
TABLE = [('Ruth', 100 * n) for n in range(1, 16)]  # out of order: written back sorted
TABLE_SORTED = screens.write_scores(sorted(TABLE, key=lambda row: -row[1]))


def kill_during(game, rng, key, temporary, latest):
    """Presses a key that starts a write and kills the game either the moment
    a temporary file shows or after a random delay up to `latest` seconds.
    Returns how it was killed."""
    how = rng.choice(('at the temporary file', 'after a delay'))
    delay = rng.uniform(0, latest)
    # Not waited for: the game would be done writing before xdotool returns.
    sender = subprocess.Popen(['xdotool', 'keydown', key], stderr=subprocess.DEVNULL)
    start = time.monotonic()
    try:
        end = start + (delay if how == 'after a delay' else latest + 2)
        while time.monotonic() < end:
            if how == 'at the temporary file' and faults.temporaries(game, temporary):
                break
        game.kill()
        elapsed = time.monotonic() - start
    finally:
        sender.wait()
        game.key_up(key)
    caught = faults.temporaries(game, temporary)
    return '%s, %.3f s after the key; temporary files left: %s' % (
        how, elapsed, caught or 'none'), caught


class KilledWrites(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        print('seed %d, %d rounds (QUASMOOR_FAULT_SEED, QUASMOOR_KILL_ROUNDS)' % (SEED, ROUNDS),
              flush=True)

    def test_a_save_killed_midway_leaves_whole_files(self):
        rng = random.Random(SEED)
        left_behind = []
        strays_tried = False
        for round_number in range(1, ROUNDS + 1):
            game = faults.FaultGame('killed-save')
            try:
                game.start()
                reader, field = screens.MenuReader(game), screens.Field(game)
                screens.new_game(game, reader, field)
                earlier = None
                earlier_saves = rng.randint(0, 2)
                for _ in range(earlier_saves):
                    menu = screens.escape_to_menu(game, reader)
                    earlier = game.read('game.sav')
                    screens.continue_game(game, reader, field, menu)
                screens.move_ship(game, field, rng.choice(('Left', 'Right')))
                how, stray = kill_during(game, rng, 'Escape', ('dump.scr.tmp', 'game.sav.tmp'),
                                         0.06)
                saved = faults.read_or_empty(game, 'game.sav')
                picture = faults.read_or_empty(game, 'dump.scr')
                print('round %d: %d earlier saves, killed %s; game.sav %d bytes' %
                      (round_number, earlier_saves, how, len(saved)), flush=True)
                where = 'round %d, killed %s' % (round_number, how)
                self.assertIsNone(faults.saved_game_fault(saved), where)
                self.assertIsNone(faults.picture_fault(picture), where)
                if earlier is not None:
                    self.assertTrue(saved, 'the earlier save was lost: ' + where)
                    self.assertTrue(picture, 'the earlier picture was lost: ' + where)
                if saved:
                    left_behind.append((saved, picture))
                if stray and not strays_tried:
                    strays_tried = True
                    self.check_saving_over_strays(game)
            finally:
                game.stop()
        self.check_offered_and_continued(rng, left_behind)

    def check_saving_over_strays(self, game):
        """The game started again beside the temporary files of a killed save
        saves as ever, leaves none of its own behind and leaves the strays,
        which a copy of the game still writing could own, alone."""
        strays = faults.temporaries(game)
        game.start()
        reader, field = screens.MenuReader(game), screens.Field(game)
        screens.new_game(game, reader, field)
        screens.escape_to_menu(game, reader)
        self.assertEqual(len(game.read('game.sav')), harness.SAVED_GAME_SIZE,
                         'no save beside stray temporary files')
        self.assertEqual(faults.temporaries(game), strays, 'temporary files after a save')
        print('a save beside stray temporary files: whole', flush=True)

    def check_offered_and_continued(self, rng, left_behind):
        """A fresh game is handed each distinct pair of files left behind:
        its menu must offer the game, and continuing must resume play."""
        distinct = list({saved + picture: (saved, picture)
                         for saved, picture in left_behind}.values())
        sample = rng.sample(distinct, min(4, len(distinct)))
        game = faults.FaultGame('killed-save-check')
        try:
            game.start()
            reader, field = screens.MenuReader(game), screens.Field(game)
            menu = screens.wait_for_menu(game, reader)
            for number, (saved, picture) in enumerate(sample, 1):
                game.write('game.sav', saved)
                game.write('dump.scr', picture)
                menu = screens.menu_again(game, reader, menu)
                self.assertEqual(menu.states[2], 'other', 'left-behind save %d not offered' % number)
                screens.continue_game(game, reader, field, menu)
                menu = screens.escape_to_menu(game, reader)
            self.assertIsNone(faults.sanitizer_report(game))
        finally:
            game.stop()

    def test_a_table_write_killed_midway_leaves_a_whole_table(self):
        rng = random.Random(SEED + 1)
        strays_tried = False
        for round_number in range(1, max(2, ROUNDS // 2) + 1):
            game = faults.FaultGame('killed-table',
                                    files={'hiscores.lst': screens.write_scores(TABLE)})
            try:
                screens.start_a_lost_game(game)
                # The table is written after the story fades out (about 0.4 s).
                how, stray = kill_during(game, rng, 'Return', ('hiscores.lst.new',), 1.0)
                table = game.read('hiscores.lst')
                print('round %d: killed %s; table %s' % (
                    round_number, how, 'sorted' if table == TABLE_SORTED else 'as before'),
                    flush=True)
                self.assertIn(table, (screens.write_scores(TABLE), TABLE_SORTED),
                              'round %d, killed %s' % (round_number, how))
                self.assertEqual(len(faults.score_rows(table)), 15)
                if stray and not strays_tried:
                    strays_tried = True
                    self.check_writing_over_a_stray(game)
            finally:
                game.stop()

    def check_writing_over_a_stray(self, game):
        """The game started again beside the temporary table of a killed
        write writes its table as ever, and leaves no temporary of its own."""
        strays = faults.temporaries(game)
        game.write('hiscores.lst', screens.write_scores(TABLE))
        _, field = screens.start_a_lost_game(game)
        story = screens.game_over_story(field.palette)
        screens.press_until(game, 'Return', lambda s: not story(s), 'the game-over story')
        screens.cycling_table(game)
        self.assertEqual(game.read('hiscores.lst'), TABLE_SORTED,
                         'the table not written beside a stray temporary file')
        self.assertEqual(faults.temporaries(game), strays, 'temporary files after the table')
        print('a table written beside a stray temporary file: whole', flush=True)


if __name__ == '__main__':
    harness.main()
