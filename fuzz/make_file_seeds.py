#!/usr/bin/env python3
"""Writes the seed corpora of the data-file fuzz targets into fuzz/corpus/:
the game's own datafiles from a run folder, packed copies made with the
library's dat tool, and a few small hand-made datafiles and pictures.
    fuzz/make_file_seeds.py build/run
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def packed(path, level):
    """A copy of a datafile packed by dat (-c1 each object, -c2 the whole file)."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, 'copy.dat')
        shutil.copy(path, copy)
        subprocess.run(['dat', level, copy], check=True, stdout=subprocess.DEVNULL)
        return open(copy, 'rb').read()


def obj(kind, content):
    return kind + struct.pack('>II', len(content), len(content)) + content


def datafile(*objects):
    return b'slh.ALL.' + struct.pack('>I', len(objects)) + b''.join(objects)


def bmp_rle(runs):
    table = b''.join(bytes((i, i, i, 0)) for i in range(256))
    offset = 14 + 40 + len(table)
    info = struct.pack('<IiiHHIIiiII', 40, 320, 240, 1, 8, 1, len(runs), 0, 0, 0, 0)
    return b'BM' + struct.pack('<IHHI', offset + len(runs), 0, 0, offset) + info + table + runs


def main():
    run = sys.argv[1] if len(sys.argv) > 1 else 'build/run'
    for name in ('font.dat', 'sprites.dat'):
        path = os.path.join(run, name)
        stem = name.split('.')[0]
        put('fuzz_datafile', stem, open(path, 'rb').read())
        put('fuzz_datafile', stem + '_packed_objects', packed(path, '-c1'))
        put('fuzz_datafile', stem + '_packed_file', packed(path, '-c2'))
    bitmap = struct.pack('>hHH', 8, 3, 2) + bytes(6)
    put('fuzz_datafile', 'nested', datafile(obj(b'FILE', struct.pack('>I', 1) + obj(b'BMP ', bitmap))))
    put('fuzz_datafile', 'colour_font', datafile(obj(b'FONT', struct.pack('>hHBii', 0, 1, 0, 65, 66) +
                                                       (struct.pack('>HH', 2, 2) + bytes(4)) * 2)))
    put('fuzz_datafile', 'other_kinds', datafile(obj(b'PAL ', bytes(1024)),
                                                 obj(b'SAMP', struct.pack('>hHi', 8, 11025, 4) + bytes(4)),
                                                 obj(b'RLE ', struct.pack('>hHHi', 8, 2, 2, 4) + bytes(4))))
    # Uncompressed 320x240 pictures are longer than the fuzzers' inputs, so
    # the seeds are run-length pictures: compact rows, and a literal stretch.
    row = bytes((255, 3, 65, 7, 0, 0))
    put('fuzz_picture', 'runs', bmp_rle(row * 240 + bytes((0, 1))))
    literal = bytes((200, 3, 0, 120)) + bytes([7]) * 120 + bytes((0, 0))
    put('fuzz_picture', 'runs_with_skips', bmp_rle(bytes((10, 4, 0, 2, 5, 3)) + literal + bytes((0, 1))))


if __name__ == '__main__':
    main()
