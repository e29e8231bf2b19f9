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


def thread_ticks(pid):
    """CPU ticks (user + system) of each thread of the process, by thread id."""
    ticks = {}
    for tid in os.listdir('/proc/%d/task' % pid):
        try:
            with open('/proc/%d/task/%s/stat' % (pid, tid)) as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue  # a thread that ended in between
        ticks[int(tid)] = int(fields[11]) + int(fields[12])
    return ticks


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
        before, start = thread_ticks(pid), time.monotonic()
        time.sleep(self.seconds)
        after, wall = thread_ticks(pid), time.monotonic() - start
        used = {tid: after[tid] - before.get(tid, 0) for tid in after}
        main = used.get(pid, 0) / TICKS
        total = sum(used.values()) / TICKS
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

    with harness.Game('figures') as game:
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
        sampler.sample('title menu', 'waits in readkey()')

        screens.choose(game, reader, menu, 3)
        screens.cycling_table(game)
        sampler.sample('high-score table', 'palette cycled by set_palette()')
        game.key('space')
        menu = screens.wait_for_menu(game, reader, 'the menu after the table')

        field = screens.Field(game)
        screens.choose(game, reader, menu, 1)
        game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
        sampler.sample('level caption', 'waits in readkey()')
        game.key('Return')
        game.wait_for(field.playing, 'play to begin')
        sampler.sample('play, 7 ms delay', 'no keys held; the aliens fire')

        game.hold_until('p', field.pause_box, 'the pause box')
        sampler.sample('pause box', 'waits in readkey()')
        game.key('space')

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
