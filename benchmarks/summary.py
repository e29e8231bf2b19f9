"""Prints the frame benchmarks' medians as a table: the time of each piece
of work on the thread's CPU clock, its wall time, the physical floor of the
back-buffer bytes it touches, and its share of a 7 ms frame.

    python3 benchmarks/summary.py build-bench/benchmarks.json
"""
import json
import sys

FRAME_NS = 7e6  # the default rest after each frame


def main():
    with open(sys.argv[1]) as f:
        report = json.load(f)
    rows = {}
    for b in report['benchmarks']:
        if b.get('run_type') == 'aggregate' and b.get('aggregate_name') != 'median':
            continue
        rows[b['run_name']] = b
    scale = {'ns': 1, 'us': 1e3, 'ms': 1e6}
    copy = next((b for name, b in rows.items() if 'CopyRates' in name), None)
    if copy:
        print('memory copy %.1f GB/s (256 MiB block), cache copy %.1f GB/s (75 KiB block)'
              % (copy['memory_copy_GBps'], copy['cache_copy_GBps']))
    print('%-28s %10s %10s %8s %10s %8s %8s' % ('median of the runs', 'cpu ns', 'wall ns',
                                                  'of 7 ms', 'bytes', 'x cache', 'x RAM'))
    for name, b in rows.items():
        if 'CopyRates' in name:
            continue
        ns = b['real_time'] * scale[b['time_unit']]
        name = name.replace('/manual_time', '').split('/')[0]
        wall = b.get('wall_ns', 0)
        line = '%-28s %10.0f %10.0f' % (name, ns, wall)
        if wall > FRAME_NS:
            # A wait, not work: what matters is how little of it uses the CPU.
            line += '   CPU for %.1f%% of its wall time' % (100 * ns / wall)
        else:
            line += ' %7.2f%%' % (100 * ns / FRAME_NS)
        if 'bytes_touched' in b:
            line += ' %10.0f %8.0f %8.1f' % (b['bytes_touched'], ns / b['floor_cache_ns'],
                                             ns / b['floor_ram_ns'])
        print(line)


if __name__ == '__main__':
    main()
