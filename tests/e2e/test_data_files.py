"""Damaged data files under the real binary. A palette, datafile or sound that
is empty, cut short or of the wrong kind stops the game at start-up with a
message naming the file and exit status 1; a damaged title picture leaves the
menu working on black, and a damaged victory picture the story on black. None
of them may crash the game or draw a sanitizer report."""
import os
import struct
import unittest

import faults
import harness
import screens

SOUNDS = ('pop.wav', 'whistle.wav', 'gameover.wav', 'badshot.wav', 'plunk.wav', 'death.wav')


def original(name):
    with open(os.path.join(harness.OPTIONS.run_dir, name), 'rb') as data:
        return data.read()


def half(name):
    data = original(name)
    return data[:len(data) // 2]


def datafile_objects(data):
    """The objects of an unpacked datafile, each with its properties, as bytes."""
    count, = struct.unpack_from('>I', data, 8)
    at, objects = 12, []
    for _ in range(count):
        start = at
        while data[at:at + 4] == b'prop':
            at += 12 + struct.unpack_from('>I', data, at + 8)[0]
        at += 12 + struct.unpack_from('>I', data, at + 4)[0]
        objects.append(data[start:at])
    return objects


def datafile(objects):
    return b'slh.ALL.' + struct.pack('>I', len(objects)) + b''.join(objects)


def sprites_with(change):
    objects = datafile_objects(original('sprites.dat'))
    return datafile(change(objects))


def font_in_place_of_object_5(objects):
    return objects[:5] + datafile_objects(original('font.dat'))[:1] + objects[6:]


def font_of_mixed_ranges():
    """font.dat with one more range of the other glyph kind (1-bit or 8-bit)."""
    data = original('font.dat')
    props_end = 12
    while data[props_end:props_end + 4] == b'prop':
        props_end += 12 + struct.unpack_from('>I', data, props_end + 8)[0]
    assert data[props_end:props_end + 4] == b'FONT', 'font.dat starts with another object'
    size, = struct.unpack_from('>I', data, props_end + 4)
    content = data[props_end + 12:props_end + 12 + size]
    ranges, = struct.unpack_from('>H', content, 2)
    if content[4] == 1:  # 1-bit glyphs: add an 8-bit one
        extra = b'\0' + struct.pack('>IIHH', 0x10000, 0x10000, 1, 1) + b'\x0f'
    else:
        extra = b'\1' + struct.pack('>IIHH', 0x10000, 0x10000, 8, 1) + b'\xff'
    content = content[:2] + struct.pack('>H', ranges + 1) + content[4:] + extra
    return datafile([data[12:props_end] + b'FONT' + struct.pack('>II', len(content), len(content)) +
                     content])


def with_objects_of_other_kinds(name):
    """A datafile of the game with objects a modder may add after its own: a
    palette, samples, a MIDI piece, an animation and run-length sprites."""
    rle8 = struct.pack('>hHHi', 8, 4, 2, 8) + bytes((1, 7, 0xfe, 1, 7, 0, 0xfc, 0))
    piece = b'\x00\x90\x40\x40\x60\x80\x40\x00'
    extra = [
        ('PAL ', original('quasmoor.pal')[:1024]),
        ('SAMP', struct.pack('>hHi', 8, 11025, 6) + bytes(range(6))),
        ('SAMP', struct.pack('>hHi', -16, 22050, 2) + bytes(8)),
        ('MIDI', struct.pack('>HI', 96, len(piece)) + piece + bytes(4 * 31)),
        ('FLIC', bytes((0x80, 0, 0, 0, 0x11, 0xaf)) + bytes(122)),
        ('RLE ', rle8),
        ('RLE ', rle16()),
    ]
    objects = datafile_objects(original(name))
    return datafile(objects + [datafile_object(kind.encode(), content) for kind, content in extra])


def rle16(memory=None):
    """A 4 x 2 run-length sprite of 16 bits, whose rows take 16 bytes of
    memory; with a memory given, it declares that much instead."""
    end = struct.pack('<H', 0xf81f)
    rows = struct.pack('<HHhHH', 1, 0x07e0, -2, 1, 0x001f) + end + struct.pack('<h', -4) + end
    return struct.pack('>hHHi', 16, 4, 2, len(rows) if memory is None else memory) + rows


def rle15_run_as_long_as_its_row_end():
    """A 15-bit run-length sprite whose first run, 31775 red pixels, has the
    length of the code that ends a 15-bit row in memory; a skip fills its
    second row."""
    width = 0x7c1f
    end = struct.pack('<H', 0xf81f)
    rows = (struct.pack('<H', width) + struct.pack('<H', 0xe000) * width + end +
            struct.pack('<h', -width) + end)
    return struct.pack('>hHHi', 15, width, 2, len(rows)) + rows


def with_properties(count, objects):
    """The objects with `count` empty properties before the first."""
    return [(b'propXPOS' + struct.pack('>I', 0)) * count + objects[0]] + objects[1:]


def datafile_object(kind, content):
    return kind + struct.pack('>II', len(content), len(content)) + content


def bmp_header(width, height, bits=8, compression=0, pixels=b''):
    table = bytes(1024)
    offset = 14 + 40 + len(table)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(pixels),
                       0, 0, 0, 0)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + table + \
        pixels


def runs_past_the_rows():
    """Run-length pixels whose runs go on past the end of every row."""
    return bmp_header(320, 240, 8, 1, bytes((255, 7)) * 3000 + bytes((0, 1)))


def wav_24_bits():
    data = bytes(3 * 400)
    fmt = struct.pack('<HHIIHH', 1, 1, 11025, 3 * 11025, 3, 24)
    return b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE' + \
        b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data


def stopping_cases():
    """(case, the file's name, its bytes or None when missing)."""
    cases = [
        ('empty palette', 'quasmoor.pal', lambda: b''),
        ('empty sprites.dat', 'sprites.dat', lambda: b''),
        # Cut short, these once crashed the library's datafile loader.
        ('sprites.dat cut in half', 'sprites.dat', lambda: half('sprites.dat')),
        ('sprites.dat cut to 60 bytes', 'sprites.dat', lambda: original('sprites.dat')[:60]),
        ('sprites.dat of 30 objects', 'sprites.dat', lambda: sprites_with(lambda o: o[:30])),
        ('sprites.dat with a font among its bitmaps', 'sprites.dat',
         lambda: sprites_with(font_in_place_of_object_5)),
        ('font.dat as sprites.dat', 'sprites.dat', lambda: original('font.dat')),
        ('empty font.dat', 'font.dat', lambda: b''),
        ('font.dat cut in half', 'font.dat', lambda: half('font.dat')),
        ('font.dat cut to 60 bytes', 'font.dat', lambda: original('font.dat')[:60]),
        ('sprites.dat as font.dat', 'font.dat', lambda: original('sprites.dat')),
        # The library freed memory twice on an empty run-length sprite, and
        # wrote past one whose rows need more memory than it declares.
        ('sprites.dat with an empty run-length sprite', 'sprites.dat',
         lambda: sprites_with(lambda o: o + [datafile_object(b'RLE ', b'')])),
        ('sprites.dat with a run-length sprite short of memory', 'sprites.dat',
         lambda: sprites_with(lambda o: o + [datafile_object(b'RLE ', rle16(4))])),
        # Converted for the 8-bit screen, the sprite's drawing ended its row at
        # that run and read past the sprite's memory.
        ('sprites.dat with a 15-bit run as long as its row end', 'sprites.dat',
         lambda: sprites_with(lambda o: o + [datafile_object(b'RLE ',
                                                             rle15_run_as_long_as_its_row_end())])),
        # The library loads an object's properties in time growing with their square.
        ('sprites.dat with 257 properties on its first object', 'sprites.dat',
         lambda: sprites_with(lambda o: with_properties(257, o))),
        # The library freed such a font's glyphs as the wrong kind.
        ('font.dat mixing 1-bit and 8-bit glyphs', 'font.dat', font_of_mixed_ranges),
    ]
    for sound in SOUNDS:
        if sound not in ('whistle.wav', 'death.wav'):  # missing ones: test_startup
            cases.append(('no ' + sound, sound, None))
        cases += [('empty ' + sound, sound, lambda: b''),
                  (sound + ' cut in half', sound, lambda s=sound: half(s)),
                  ('a picture as ' + sound, sound, lambda: original('title.bmp'))]
    cases.append(('24-bit badshot.wav', 'badshot.wav', wav_24_bits))
    return cases


PICTURE_CASES = [
    ('empty', lambda: b''),
    ('cut in half', lambda: half('title.bmp')),
    ('64 x 64', lambda: bmp_header(64, 64, pixels=bytes(64 * 64))),
    # These once made the library's BMP loader write past its bitmap.
    ('65536 x 65536', lambda: bmp_header(65536, 65536, pixels=bytes(4096))),
    ('runs past the rows', runs_past_the_rows),
]


class DataFiles(unittest.TestCase):
    def no_crash(self, game, case):
        report = faults.sanitizer_report(game)
        self.assertIsNone(report, case)

    def test_a_damaged_data_file_stops_the_game_with_its_name(self):
        for case, name, content in stopping_cases():
            omit = (name,) if content is None else ()
            files = {} if content is None else {name: content()}
            with self.subTest(case=case), harness.Game('data-file', omit, files) as game:
                game.start()
                status = game.wait_exit()
                message = game.message()
                self.assertEqual(status, 1, 'exit status')
                self.assertIsNotNone(message, 'no message box')
                self.assertIn(name, message.split('\n')[0], 'the message names another file')
                self.no_crash(game, case)

    def test_data_files_carrying_more_than_the_game_reads_reach_the_menu(self):
        # Objects of other kinds are well formed and ignored, and so are bytes
        # after the palette's 256 colours: the game starts as ever.
        cases = [(name, {name: with_objects_of_other_kinds(name)})
                 for name in ('sprites.dat', 'font.dat')]
        cases.append(('quasmoor.pal with more after its colours',
                      {'quasmoor.pal': original('quasmoor.pal') + bytes(1024)}))
        for name, files in cases:
            with self.subTest(case=name), harness.Game('other-kinds', files=files) as game:
                game.start()
                reader = screens.MenuReader(game)
                game.wait_for(lambda s: game.process.poll() is not None or reader(s),
                              'the title menu or the end of the game')
                self.assertIsNone(game.process.poll(), 'the game ended: %r' % game.message())
                self.assertIsNone(game.message(), 'a message box')
                menu = screens.wait_for_menu(game, reader)
                screens.choose(game, reader, menu, 7)
                self.assertEqual(game.wait_exit(), 0, '"Exit to OS" did not end the game')
                self.no_crash(game, name)

    def test_a_damaged_title_picture_leaves_the_menu_on_black(self):
        for case, content in PICTURE_CASES:
            files = {'title.bmp': content()}
            with self.subTest(case=case), harness.Game('title', files=files) as game:
                game.start()
                reader = screens.black_menu_reader(game)
                menu = screens.wait_for_menu(game, reader)
                self.assertEqual(menu.highlight, 1)
                menu = screens.menu_key(game, reader, 'Down', menu)
                self.assertEqual(menu.highlight, 3, 'Down does not move the highlight')
                screens.choose(game, reader, menu, 7)
                self.assertEqual(game.wait_exit(), 0, '"Exit to OS" did not end the game')
                self.no_crash(game, case)

    def test_a_damaged_victory_picture_leaves_the_story_on_black(self):
        cases = [('missing', None)] + PICTURE_CASES[1:2] + PICTURE_CASES[3:]
        for case, content in cases:
            omit = ('wongame.bmp',) if content is None else ()
            files = {} if content is None else {'wongame.bmp': content()}
            with self.subTest(case=case), faults.FaultGame('victory', omit, files) as game:
                game.start()
                reader, field = screens.MenuReader(game), screens.Field(game)
                menu = screens.wait_for_menu(game, reader)
                screens.write_winning_game(game)
                menu = screens.menu_again(game, reader, menu)
                screens.choose(game, reader, menu, 2)
                game.wait_for(screens.story_on_black, 'the victory story on black')
                screens.press_until(game, 'Return', lambda s: not screens.story_on_black(s),
                                   'the victory story')
                screens.cycling_table(game)
                screens.press_until(game, 'space', lambda s: screens.high_score_table(s) is None,
                                   'the table')
                menu = screens.wait_for_menu(game, reader, 'the menu after the victory')
                self.assertEqual(menu.states[2], 'unavailable', 'a won game is still offered')
                self.no_crash(game, case)


if __name__ == '__main__':
    harness.main()
