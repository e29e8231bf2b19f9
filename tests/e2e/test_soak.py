"""A soak test: the real binary driven by random keys (arrows, SPACE, P, ESC,
ENTER, letters and digits) through the menu, play, pauses, saves, continues,
lost games and name entries, for a bounded time. Now and then, on the menu,
it sets up level 8 with one ship, so that games end often; against a table
of zero scores, any game that scored asks for a name. The game must stay up (or
end only through "Exit to OS", after which it is started again), its memory
must not grow once warmed up, and the files it leaves must stay whole the
whole time: "game.sav" empty or a saved game, "hiscores.lst" fifteen rows.

    QUASMOOR_SOAK_SECONDS=1800 tests/support/headless python3 tests/e2e/test_soak.py \
        --game build/run/quasmoor --run-dir build/run       # half an hour
    QUASMOOR_SOAK_SEED=<seed> ctest -R e2e_test_soak        # the same keys again
Defaults: 120 seconds and a fresh seed, printed at the start. (CTest stops
any end-to-end test after 900 seconds, hence the direct command.)
"""
import os
import random
import statistics
import time
import unittest

import faults
import harness
import screens

SECONDS = float(os.environ.get('QUASMOOR_SOAK_SECONDS') or 120)
SEED = int(os.environ.get('QUASMOOR_SOAK_SEED') or random.SystemRandom().randrange(1 << 30))
WARM_UP = min(40.0, SECONDS / 3)  # seconds of a run before its memory counts
GROWTH_KB = 2048                  # memory a run may still gain after its warm-up
JUDGED_AFTER = WARM_UP + 20       # seconds a run must last for its memory to be judged
TINY_SCORES = screens.write_scores([('Dot', 0)] * 15)

# (key, weight, shortest and longest hold in seconds). Up outweighs Down so
# that the highlight rarely reaches "Exit to OS"; play keys are held, since
# play looks at the keys once a frame.
KEYS = [('Left', 8, 0.02, 0.6), ('Right', 8, 0.02, 0.6), ('space', 10, 0.02, 0.15),
        ('Return', 6, 0.02, 0.08), ('Escape', 1, 0.02, 0.08), ('p', 1, 0.02, 0.05),
        ('Up', 4, 0.02, 0.05), ('Down', 2, 0.02, 0.05), ('BackSpace', 1, 0.02, 0.05),
        ('period', 1, 0.02, 0.05), ('minus', 1, 0.02, 0.05)]
KEYS += [(c, 0.2, 0.02, 0.05) for c in 'abcdefghijklmnopqrstuvwxyz0123456789']
KEYS += [('idle', 6, 0, 0), ('quick game', 3, 0, 0)]  # no key; set up a short game


class Soak(unittest.TestCase):
    def test_random_keys_keep_the_game_up_and_its_files_whole(self):
        print('soak: seed %d, %.0f seconds (QUASMOOR_SOAK_SEED, QUASMOOR_SOAK_SECONDS)' %
              (SEED, SECONDS), flush=True)
        rng = random.Random(SEED)
        names = [k[0] for k in KEYS]
        weights = [k[1] for k in KEYS]
        holds = {k[0]: k[2:] for k in KEYS}
        game = faults.FaultGame('soak', files={'hiscores.lst': TINY_SCORES})
        self.addCleanup(game.stop)
        runs, keys, saves, tables = [], 0, 0, 0
        seen = {'game.sav': None, 'hiscores.lst': None}
        end = time.monotonic() + SECONDS
        # Should "Exit to OS" have cut every run short, the keys go on until one
        # run has lasted long enough for its memory to be judged.
        last_end = end + JUDGED_AFTER + 10
        while time.monotonic() < end or (
                time.monotonic() < last_end and not any(map(judgeable, runs))):
            if game.process is None or game.process.poll() is not None:
                if game.process is not None:
                    self.assertEqual(game.process.returncode, 0,
                                     'seed %d: the game ended with status %s; stderr: %r' %
                                     (SEED, game.process.returncode, game.output()[1][-2000:]))
                game.start()
                game.wait_for_window()
                reader = screens.MenuReader(game)
                runs.append({'start': time.monotonic(), 'rss': []})
            key = rng.choices(names, weights)[0]
            if key == 'idle':
                time.sleep(rng.uniform(0.1, 1.0))
            elif key == 'quick game':
                # Only on the menu with its highlight at the top, as the menu
                # shows itself after every game.
                menu = reader(game.capture())
                if menu is not None and menu.highlight == 1:
                    self.choose_a_quick_game(game, reader, menu)
            else:
                hold = rng.uniform(*holds[key])
                harness.xdotool('keydown', key, 'sleep', '%.3f' % hold, 'keyup', key)
                keys += 1
            if game.process.poll() is None:
                rss = game.rss_kb()
                if rss:
                    runs[-1]['rss'].append((time.monotonic() - runs[-1]['start'], rss))
            changed = self.check_files(game, seen, 'seed %d, after %d keys' % (SEED, keys))
            saves += 'game.sav' in changed
            tables += 'hiscores.lst' in changed
        self.assertIsNone(faults.sanitizer_report(game), 'seed %d' % SEED)
        print('soak: %d keys, %d runs, %d saved-game changes, %d table changes' %
              (keys, len(runs), saves, tables), flush=True)
        self.check_memory(runs)

    def choose_a_quick_game(self, game, reader, menu):
        """A game that ends soon; a table of zero scores takes it with a name
        if it scored at all."""
        # The random keys may have changed the settings on this visit.
        menu = screens.set_a_quick_game(game, reader, menu, from_defaults=False)
        screens.choose(game, reader, menu, 1)

    def check_files(self, game, seen, where):
        """Both files whole at every look; returns the names of those changed."""
        changed = []
        saved = faults.read_or_empty(game, 'game.sav')
        self.assertIsNone(faults.saved_game_fault(saved), where)
        table = faults.read_or_empty(game, 'hiscores.lst')
        if table:  # made empty for a moment when first created
            try:
                faults.score_rows(table)
            except ValueError as fault:
                self.fail('%s: %s' % (where, fault))
        for name, content in (('game.sav', saved), ('hiscores.lst', table)):
            if seen[name] is not None and content != seen[name]:
                changed.append(name)
            seen[name] = content
        return changed

    def check_memory(self, runs):
        if faults.sanitized(harness.OPTIONS.game):
            print('soak: memory not judged: the sanitizer keeps freed memory on purpose')
            return
        judged = 0
        for number, run in enumerate(runs, 1):
            if not judgeable(run):
                continue  # too short a run to judge
            samples = run['rss']
            warm = [rss for t, rss in samples if WARM_UP - 10 <= t < WARM_UP]
            late = [rss for t, rss in samples if t >= samples[-1][0] - 10]
            judged += 1
            baseline, final = statistics.median(warm), statistics.median(late)
            print('soak: run %d: %.0f kB after warm-up, %.0f kB at its end (%.0f s)' %
                  (number, baseline, final, samples[-1][0]), flush=True)
            self.assertLessEqual(final - baseline, GROWTH_KB,
                                 'seed %d: run %d grew from %.0f kB to %.0f kB' %
                                 (SEED, number, baseline, final))
        self.assertGreater(judged, 0, 'seed %d: memory not judged: no run of the game lasted '
                                      '%.0f s' % (SEED, JUDGED_AFTER))


def judgeable(run):
    """Whether a run has memory samples from the end of its warm-up and lasted long enough
    after it."""
    samples = run['rss']
    return (any(WARM_UP - 10 <= t < WARM_UP for t, _ in samples)
            and samples[-1][0] >= JUDGED_AFTER)


if __name__ == '__main__':
    harness.main()
