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
    # Objects of the other kinds, well formed, as a modder's datafile may hold.
    rle8 = struct.pack('>hHHi', 8, 4, 2, 8) + bytes((1, 7, 0xfe, 1, 7, 0, 0xfc, 0))
    end16 = struct.pack('<H', 0xf81f)
    rows16 = struct.pack('<HHhHH', 1, 0x07e0, -2, 1, 0x001f) + end16 + struct.pack('<h', -4) + end16
    end32 = struct.pack('<I', 0xff00ff)
    rows32 = struct.pack('<i', 1) + bytes(4) + struct.pack('<i', -3) + end32 + struct.pack('<i', -4) + end32
    piece = b'\x00\x90\x40\x40\x60\x80\x40\x00'
    midi = struct.pack('>HI', 96, len(piece)) + piece + bytes(4 * 31)
    put('fuzz_datafile', 'other_kinds', datafile(
        obj(b'PAL ', bytes(1024)),
        obj(b'SAMP', struct.pack('>hHi', 8, 11025, 4) + bytes(4)),
        obj(b'RLE ', rle8)))
    put('fuzz_datafile', 'sample_16_bit_stereo',
        datafile(obj(b'SAMP', struct.pack('>hHi', -16, 22050, 3) + bytes(range(12)))))
    put('fuzz_datafile', 'midi', datafile(obj(b'MIDI', midi)))
    put('fuzz_datafile', 'animation_and_patch',
        datafile(obj(b'FLIC', bytes((0x80, 0, 0, 0, 0x11, 0xaf)) + bytes(122)), obj(b'PAT ', b'GF1PATCH110')))
    put('fuzz_datafile', 'run_length_sprites', datafile(
        obj(b'RLE ', rle8),
        obj(b'RLE ', struct.pack('>hHHi', 16, 4, 2, len(rows16)) + rows16),
        obj(b'RLE ', struct.pack('>hHHi', 32, 4, 2, 28) + rows32[:4] + rows32[4:7] + rows32[8:]),
        obj(b'RLE ', struct.pack('>hHHi', -32, 4, 2, 28) + rows32)))
    # Files the check once let through. A 15-bit run-length sprite whose first
    # run is as long as the code that ends a 15-bit row in memory: converted
    # for the 8-bit screen, its drawing ended the row there, took the red
    # pixels after it for runs and walked past the sprite's memory.
    width = 0x7c1f
    rows15 = (struct.pack('<H', width) + struct.pack('<H', 0xe000) * width + end16 +
              struct.pack('<h', -width) + end16)
    put('fuzz_datafile', 'regression_15_bit_run_of_the_row_end', datafile(
        obj(b'RLE ', struct.pack('>hHHi', 15, width, 2, len(rows15)) + rows15)))
    # An object with one property more than the check allows: a flood of
    # them made loading take time growing with their square.
    put('fuzz_datafile', 'regression_property_flood', datafile(
        (b'propXPOS' + struct.pack('>I', 0)) * 257 + obj(b'BMP ', bitmap)))
    # Uncompressed 320x240 pictures are longer than the fuzzers' inputs, so
    # the seeds are run-length pictures: compact rows, and a literal stretch.
    row = bytes((255, 3, 65, 7, 0, 0))
    put('fuzz_picture', 'runs', bmp_rle(row * 240 + bytes((0, 1))))
    literal = bytes((200, 3, 0, 120)) + bytes([7]) * 120 + bytes((0, 0))
    put('fuzz_picture', 'runs_with_skips', bmp_rle(bytes((10, 4, 0, 2, 5, 3)) + literal + bytes((0, 1))))


if __name__ == '__main__':
    main()
