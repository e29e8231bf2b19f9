"""Two copies of the real binary sharing one folder, each on a display of its
own, finish a game into the same high-score table at the same moment, with
every fsync and rename slowed by a preloaded library so that their writes
overlap: both rows are kept, in the order of the table's rules, each copy
shows the table it wrote, and the table is never missing, empty or short
while they write."""
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import faults
import harness
import screens

TABLE = [('Ruth', 100 * n) for n in range(15, 0, -1)]
SLOW_WRITE_MS = '400'


class Display:
    """A second private X server like the one tests/support/headless makes; in
    a `with` block the harness's captures and keys go to it."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='quasmoor-e2e-display.')
        number_file = os.path.join(self.folder, 'display')
        out = os.open(number_file, os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            self.server = subprocess.Popen(
                ['Xvfb', '-displayfd', str(out), '-screen', '0', '320x240x24', '-nolisten', 'tcp',
                 '-noreset', '-r'], pass_fds=(out,), stdin=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(out)
        end = time.monotonic() + harness.DEADLINE
        while not (os.path.exists(number_file) and os.path.getsize(number_file)):
            if time.monotonic() > end:
                raise RuntimeError('the second X server did not start')
            time.sleep(0.05)
        with open(number_file) as text:
            self.name = ':' + text.read().strip()
        self.before = None

    def __enter__(self):
        self.before = os.environ['DISPLAY']
        os.environ['DISPLAY'] = self.name
        return self

    def __exit__(self, *exc):
        os.environ['DISPLAY'] = self.before

    def close(self):
        self.server.terminate()
        self.server.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


class TableWatch(threading.Thread):
    """Reads the table as fast as it can while the copies write it, and keeps
    the first read that is not a whole table of fifteen rows."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.fault = None
        self.reads = 0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set() and self.fault is None:
            try:
                with open(self.path, 'rb') as table:
                    faults.score_rows(table.read())
            except (OSError, ValueError) as problem:
                self.fault = '%s after %d reads' % (problem, self.reads)
            self.reads += 1


def to_the_game_over_story(game, reader, field, score):
    """From the menu: a new game saved with ESC, made lethal with `score`,
    continued to the game-over story."""
    screens.new_game(game, reader, field)
    menu = screens.escape_to_menu(game, reader)
    saved = harness.parse_saved_game(screens.lethal(game.read('game.sav')))
    saved['score'] = score
    game.write('game.sav', harness.saved_game_bytes(saved))
    screens.lose_the_game(game, reader, field, menu)


def to_the_name_typed(game, field, keys):
    story = screens.game_over_story(field.palette)
    screens.press_until(game, 'Return', lambda s: not story(s), 'the game-over story')
    game.wait_for(screens.name_entry(field.palette), 'the name entry')
    game.key(*keys)
    game.wait_for(screens.settled(screens.typed_name(field.palette)), 'the name typed')


class SharedFolder(unittest.TestCase):
    def test_two_copies_finishing_at_once_both_keep_their_scores(self):
        first = faults.FaultGame('shared-first', files={'hiscores.lst': screens.write_scores(TABLE)})
        self.addCleanup(first.stop)
        second = faults.FaultGame('shared-second')
        self.addCleanup(second.stop)
        shutil.rmtree(second.folder)
        second.folder = first.folder
        display = Display()
        self.addCleanup(display.close)
        env = harness.preloading('QUASMOOR_SLOW_WRITES_LIBRARY',
                                 dict(os.environ, QUASMOOR_SLOW_WRITE_MS=SLOW_WRITE_MS))

        first.start(env=env)
        reader, field = screens.MenuReader(first), screens.Field(first)
        to_the_game_over_story(first, reader, field, 1250)
        with display:
            second.start(env=dict(env, DISPLAY=display.name))
            to_the_game_over_story(second, reader, field, 1250)
        to_the_name_typed(first, field, ('A', 'N', 'N'))
        with display:
            to_the_name_typed(second, field, ('B', 'O', 'B'))

        watch = TableWatch(first.path('hiscores.lst'))
        watch.start()
        # Both names end at once: the two writes overlap in their slow steps.
        harness.xdotool('key', 'Return')
        with display:
            harness.xdotool('key', 'Return')
        with display:
            second_table = screens.cycling_table(second)
        first_table = screens.cycling_table(first)
        watch.done.set()
        watch.join()
        self.assertIsNone(watch.fault, 'the table while both copies wrote it')
        self.assertGreater(watch.reads, 0)

        rows = faults.score_rows(first.read('hiscores.lst'))
        # Below 1300, the equal scores in the order they were written.
        self.assertIn(rows[3:5], ([('ANN', 1250), ('BOB', 1250)], [('BOB', 1250), ('ANN', 1250)]))
        self.assertEqual(rows[:3] + rows[5:], TABLE[:13])
        self.assertEqual(faults.temporaries(first), [], 'temporary files left')
        # Each copy shows the table it wrote: the one that wrote last shows
        # both rows, the other its own row above the table as it found it.
        for row in range(1, 5):
            self.assertEqual(first_table[row], second_table[row], 'row %d shown' % row)
        self.assertNotEqual(first_table[5], second_table[5], 'row 5 shown')
        for game in (first, second):
            self.assertIsNone(faults.sanitizer_report(game))


if __name__ == '__main__':
    harness.main()
