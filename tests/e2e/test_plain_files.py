"""Only plain files are read: a FIFO no one writes, or a link to /dev/zero, in
place of each file the real binary reads never holds it up. A data file the
game needs ends the start with its message and status 1; the settings, the
high scores, the saved game, its picture and the two full-screen pictures
count as missing or damaged, and the thing in their place is left as it is."""
import os
import stat
import unittest

import harness
import screens

KINDS = ('a FIFO', 'a link to /dev/zero')


def put_in_place(game, name, kind):
    path = game.path(name)
    if os.path.lexists(path):
        os.remove(path)
    if kind == 'a FIFO':
        os.mkfifo(path)
    else:
        os.symlink('/dev/zero', path)


def still_in_place(game, name, kind):
    status = os.lstat(game.path(name))
    if kind == 'a FIFO':
        return stat.S_ISFIFO(status.st_mode)
    return stat.S_ISLNK(status.st_mode) and os.readlink(game.path(name)) == '/dev/zero'


def ends_with_message(case, game, name):
    status = game.wait_exit()
    case.assertEqual(status, 1, 'the start did not end with status 1')
    message = game.message() or ''
    case.assertIn(name, message, 'the message does not name the file')


def menu_shows(case, game, name):
    screens.wait_for_menu(game, screens.MenuReader(game), 'the menu beside %s' % name)


def menu_on_black(case, game, name):
    game.wait_for(screens.black_menu_reader(game), 'the menu on black')


def default_table(case, game, name):
    reader = screens.MenuReader(game)
    menu = screens.wait_for_menu(game, reader)
    screens.choose(game, reader, menu, 3)
    shown = screens.cycling_table(game)
    game.stop_process()
    default = harness.Game('plain-files-default')
    try:
        default.start()
        reader = screens.MenuReader(default)
        screens.choose(default, reader, screens.wait_for_menu(default, reader), 3)
        case.assertEqual(shown, screens.cycling_table(default), 'the default table')
    finally:
        default.stop()


def save_fails(case, game, name):
    reader, field = screens.MenuReader(game), screens.Field(game)
    menu = screens.wait_for_menu(game, reader)
    case.assertEqual(menu.states[2], 'unavailable', '"Continue Game" offered')
    screens.new_game(game, reader, field, menu)
    screens.escape_to_failure_page(game, field)
    screens.press_until(game, 'space', lambda s: field.save_failure_page(s) is None, 'the page')
    screens.wait_for_menu(game, reader, 'the menu after the page')


def victory_on_black(case, game, name):
    reader, field = screens.MenuReader(game), screens.Field(game)
    menu = screens.wait_for_menu(game, reader)
    screens.write_winning_game(game)
    menu = screens.menu_again(game, reader, menu)
    screens.continue_game(game, reader, field, menu)
    game.wait_for(screens.story_on_black, 'the victory story on black')


# The file, and what the game does with a FIFO or /dev/zero in its place.
CASES = [
    ('quasmoor.pal', ends_with_message),
    ('font.dat', ends_with_message),
    ('sprites.dat', ends_with_message),
    ('pop.wav', ends_with_message),
    ('death.wav', ends_with_message),
    ('quasmoor.cfg', menu_shows),
    ('title.bmp', menu_on_black),
    ('hiscores.lst', default_table),
    ('game.sav', save_fails),
    ('dump.scr', save_fails),
    ('wongame.bmp', victory_on_black),
]


class PlainFiles(unittest.TestCase):
    def test_nothing_but_a_plain_file_is_read(self):
        for name, outcome in CASES:
            for kind in KINDS:
                print('case: %s as %s' % (name, kind), flush=True)
                with self.subTest(file=name, kind=kind):
                    game = harness.Game('plain-files')
                    try:
                        put_in_place(game, name, kind)
                        game.start()
                        outcome(self, game, name)
                        self.assertTrue(still_in_place(game, name, kind), 'it was replaced')
                    finally:
                        game.stop()


if __name__ == '__main__':
    harness.main()
