#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/: a few whole, valid
files and a few damaged ones, so the fuzzers start from real layouts."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def saved_game(level=3, columns=4, rows=4, dead=(2, 7)):
    header = struct.pack('<12i', level, 2, columns, rows, 1200, 100, 215, 0, 1, 1, 35, 400)
    enemies = b''
    for i in range(100):
        if 1 <= i <= columns * rows:
            r, c = (i - 1) // columns, (i - 1) % columns
            kind = c % 7
            enemies += struct.pack('<8i', 5 + 31 * c, 26 + 27 * r, 24, 17, 18 + 2 * kind, 0, 1,
                                   0 if i in dead else -1)
        else:
            enemies += bytes(32)
    player_shots = bytes(24) + struct.pack('<6i', 112, 150, 8, 42, -1, -1) + bytes(24 * 8)
    enemy_shots = bytes(24) + struct.pack('<6i', 40, 120, 8, 57, 0, -1) + bytes(24 * 98)
    data = header + enemies + player_shots + enemy_shots
    assert len(data) == 5888
    return data


def bmp(width, height, bits=8, fill=3):
    row = ((width * bits + 31) // 32) * 4
    palette = b''.join(bytes((i, i, i, 0)) for i in range(256)) if bits == 8 else b''
    pixels = bytes([fill]) * (row * height) if bits == 8 else bytes(row * height)
    offset = 14 + 40 + len(palette)
    file_header = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       256 if bits == 8 else 0, 0)
    return file_header + info + palette + pixels


good = saved_game()
put('fuzz_saved_game', 'level3', good)
put('fuzz_saved_game', 'level10_one_alien', saved_game(level=10, columns=4, rows=6,
                                                        dead=tuple(range(2, 25))))
put('fuzz_saved_game', 'short', good[:4000])
put('fuzz_saved_game', 'bad_rows', good[:12] + struct.pack('<i', 99) + good[16:])
put('fuzz_saved_game', 'empty', b'')

put('fuzz_snapshot', 'whole', bmp(320, 240))
put('fuzz_snapshot', 'small', bmp(16, 8))
put('fuzz_snapshot', 'truecolour', bmp(320, 240, bits=24))
put('fuzz_snapshot', 'truncated', bmp(320, 240)[:3000])

defaults = [("Bartleby the Lamp Oiler", 10000), ("Fenwick and the Geese", 9000),
            ("Osgood the Tugboat Pilot", 8000), ("Ludmila the Bell Ringer", 7000),
            ("Pim and the Night Owls", 6000), ("Quillon the Unlikely", 5000),
            ("Thaddeus's Kazoo Orchestra", 4000), ("Wilhelmina's Pie Eating Legion", 3000),
            ("Cuthbert the Lighthouse Keeper", 2000), ("Imelda and the Bakers", 1000),
            ("Nobby and Friends", 900), ("Eustace the Pickle Taster", 800),
            ("Gorm the Sturdy", 700), ("Pip and Tuck", 600), ("Ulrich the Clock Winder", 500)]
table = ''.join(f'{name}\n{score}\n' for name, score in defaults).encode()
put('fuzz_high_scores', 'defaults', table)
put('fuzz_high_scores', 'hostile', b'A' * 300 + b'\n0x7fffffffff\n%s%n\n-99999999999\n\n010\n')
put('fuzz_high_scores', 'few_no_newline', b'Pim\n0x10\nGorm\n   \t')
put('fuzz_high_scores', 'blank', b' \n\n\t \n')
