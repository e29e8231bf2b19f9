"""Whole-process figures of the real game under the headless X server: time
from start to the title picture, peak resident memory, and CPU time per
minute in play and on the screens that wait for a key.

    tests/support/headless python3 benchmarks/process_figures.py \\
        --game build/run/quasmoor --run-dir build/run [--seconds 10]

Python stdlib only; drives the game with the end-to-end tests' harness.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import harness  # noqa: E402
import screens  # noqa: E402

TICKS = os.sysconf('SC_CLK_TCK')


def thread_cpu_seconds(pid):
    """CPU seconds of each thread of the process, by thread id: the scheduler's
    nanosecond count where the kernel keeps one, else the 10 ms ticks of stat."""
    seconds = {}
    for tid in os.listdir('/proc/%d/task' % pid):
        task = '/proc/%d/task/%s/' % (pid, tid)
        try:
            with open(task + 'schedstat') as f:
                seconds[int(tid)] = int(f.read().split()[0]) / 1e9
            continue
        except OSError:
            pass
        try:
            with open(task + 'stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue  # a thread that ended in between
        seconds[int(tid)] = (int(fields[11]) + int(fields[12])) / TICKS
    return seconds


def peak_resident_kib(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return None


class Sampler:
    """CPU seconds per minute of wall time while the game sits in one state."""

    def __init__(self, game, seconds):
        self.game, self.seconds, self.rows = game, seconds, []

    def sample(self, name, note=''):
        pid = self.game.process.pid
        before, start = thread_cpu_seconds(pid), time.monotonic()
        time.sleep(self.seconds)
        after, wall = thread_cpu_seconds(pid), time.monotonic() - start
        used = {tid: after[tid] - before.get(tid, 0) for tid in after}
        main = used.get(pid, 0)
        total = sum(used.values())
        self.rows.append((name, total * 60 / wall, main * 60 / wall, note))


def first_picture(screen):
    """Anything but black in the game's window: the title begins to fade in."""
    return any(v != screens.BLACK for row in screen.rows for v in row)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--game', required=True)
    parser.add_argument('--run-dir', required=True)
    parser.add_argument('--seconds', type=float, default=10.0, help='length of each CPU sample')
    options = parser.parse_args()
    options.game = os.path.abspath(options.game)
    options.screenshots = None
    harness.OPTIONS = options

    # Scores that any finished game beats, so that it asks for a name.
    lowest = screens.write_scores([('Nobody', -1)] * 15)
    with harness.Game('figures', files={'hiscores.lst': lowest}) as game:
        reader = screens.MenuReader(game)
        start = time.monotonic()
        game.start()
        # Until the window is mapped the capture shows the server's own root.
        game.wait_for_window()
        window_shown = time.monotonic() - start
        game.wait_for(first_picture, 'the first picture')
        first_shown = time.monotonic() - start
        menu = screens.wait_for_menu(game, reader)
        menu_shown = time.monotonic() - start

        sampler = Sampler(game, options.seconds)
        sampler.sample('title menu', 'waits for a key')

        screens.choose(game, reader, menu, 3)
        screens.cycling_table(game)
        sampler.sample('high-score table', 'palette cycled by set_palette()')
        game.key('space')
        menu = screens.wait_for_menu(game, reader, 'the menu after the table')

        field = screens.Field(game)
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        sampler.sample('level caption', 'waits for a key')
        game.key('Return')
        game.wait_for(field.playing, 'play to begin')
        sampler.sample('play, 7 ms delay', 'no keys held; the aliens fire')

        game.hold_until('p', field.pause_box, 'the pause box')
        sampler.sample('pause box', 'waits for a key')
        game.key('space')

        # A game that ends soon (level 8, one ship), for the last pages.
        game.hold_until('Escape', reader, 'the menu after ESC')
        menu = screens.wait_for_menu(game, reader)
        menu = screens.set_a_quick_game(game, reader, menu)
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        game.key('Return')
        story = screens.game_over_story(field.palette)
        # Out from under the first bunker, where the aliens' shots find the ship.
        game.hold_until('Right', lambda s: story(s) or (field.ship_left(s) or 0) >= 52,
                        'the ship out in the open')
        game.wait_for(story, 'the game-over story', 300)
        sampler.sample('game-over page', 'waits for a key')
        game.key('Return')
        game.wait_for(screens.name_entry(field.palette), 'the name entry')
        sampler.sample('name entry', 'waits for a key')
        game.key('Return')
        screens.cycling_table(game)
        game.key('space')
        screens.wait_for_menu(game, reader, 'the menu after the game')

        peak = peak_resident_kib(game.process.pid)

    print('Whole process, under Xvfb (%g s per sample)' % options.seconds)
    print('  window mapped after start             %6.2f s' % window_shown)
    print('  first picture on screen after start   %6.2f s' % first_shown)
    print('  title menu fully shown after start    %6.2f s' % menu_shown)
    print('  peak resident memory                  %6.1f MiB' % (peak / 1024.0))
    print('  CPU seconds per minute (all threads / main thread):')
    for name, total, main_thread, note in sampler.rows:
        print('    %-20s %6.2f / %6.2f   %s' % (name, total, main_thread, note))


if __name__ == '__main__':
    main()
