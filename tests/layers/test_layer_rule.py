#!/usr/bin/env python3
# The layer rule of the game's code, read from the includes of every source
# file under src/ (tests aside): an include the rule does not allow fails.
# From the bottom up:
#
#   file_guards  src/file_guards/: the checks on the files the game reads and
#                the safe replacement of those it writes. Includes only itself.
#   desktop      src/desktop/: the display's modes and switch, the options and
#                the settings file, the enlarged copy, the keys and the pad,
#                the failure report. May include the guards.
#   frame        src/app/: the game state, presentation, sprites and sounds,
#                the saved game, waiting for a key and play's input. May
#                include the desktop and the guards.
#   play         src/play/: may include the frame and, of the screens, only the
#                two that the game's rules open during play: the game-over and
#                victory sequences (end_sequences) and the message box. It
#                reads the desktop only through the frame (app/play_input.h).
#   screens      src/screens/: may include the frame, play and the guards;
#                they too see the desktop only through the frame.
#   top          the program's entry, start-up and loop (app/main.cpp,
#                app/main_loop.*, app/startup.*): may include everything, and
#                only the top includes it.
import argparse
import os
import re
import sys
import tempfile
import unittest

LAYERS = ('file_guards', 'desktop', 'frame', 'play', 'screens', 'top')
TOP_FILES = {'app/main.cpp', 'app/main_loop.cpp', 'app/main_loop.h', 'app/startup.cpp',
             'app/startup.h'}
FOLDER_LAYERS = {'file_guards': 'file_guards', 'desktop': 'desktop', 'app': 'frame',
                 'play': 'play', 'screens': 'screens'}
SCREENS_PLAY_MAY_USE = {'screens/end_sequences.h', 'screens/message_box.h'}
MAY_INCLUDE = {
    'file_guards': {'file_guards'},
    'desktop': {'file_guards', 'desktop'},
    'frame': {'file_guards', 'desktop', 'frame'},
    'play': {'frame', 'play'},
    'screens': {'file_guards', 'frame', 'play', 'screens'},
    'top': set(LAYERS),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = ('.cpp', '.h')

SRC_DIR = None  # set from --src


def layer_of(path):
    """The layer of a path relative to src/, or None for a file outside the layers."""
    if path in TOP_FILES:
        return 'top'
    folder = path.split('/', 1)[0]
    return FOLDER_LAYERS.get(folder)


def include_allowed(source, target):
    source_layer = layer_of(source)
    target_layer = layer_of(target)
    if target_layer in MAY_INCLUDE[source_layer]:
        return True
    return source_layer == 'play' and target in SCREENS_PLAY_MAY_USE


def product_sources(src_dir):
    """Every source file of the game under src_dir, as paths relative to it."""
    found = []
    for root, dirs, files in os.walk(src_dir):
        dirs[:] = sorted(d for d in dirs if d != 'tests')
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(root, name), src_dir))
    return found


def broken_arrows(src_dir):
    """(source, included, reason) for every include the rule does not allow.
    An include of a game header that does not exist, or of a file outside the
    layers, is reported too, so a renamed folder cannot slip past the rule."""
    broken = []
    for source in product_sources(src_dir):
        if layer_of(source) is None:
            broken.append((source, '', 'the file belongs to no layer'))
            continue
        with open(os.path.join(src_dir, source), encoding='utf-8') as text:
            targets = INCLUDE.findall(text.read())
        for target in targets:
            if not os.path.isfile(os.path.join(src_dir, target)):
                broken.append((source, target, 'no such game header'))
            elif layer_of(target) is None:
                broken.append((source, target, 'the header belongs to no layer'))
            elif not include_allowed(source, target):
                broken.append((source, target, '%s may not include %s' %
                               (layer_of(source), layer_of(target))))
    return broken


def include_count(src_dir):
    total = 0
    for source in product_sources(src_dir):
        with open(os.path.join(src_dir, source), encoding='utf-8') as text:
            total += len(INCLUDE.findall(text.read()))
    return total


def write_tree(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as out:
            out.write('// fixture\n')
            out.writelines('#include "%s"\n' % target for target in includes)


# A small tree that keeps the rule: one file of each kind, every allowed arrow.
LAWFUL_TREE = {
    'file_guards/whole_file.h': [],
    'file_guards/picture_check.cpp': ['file_guards/whole_file.h'],
    'desktop/display.h': [],
    'desktop/display.cpp': ['desktop/display.h', 'file_guards/whole_file.h'],
    'app/game_state.h': [],
    'app/play_input.h': [],
    'app/play_input.cpp': ['app/play_input.h', 'desktop/display.h'],
    'app/saved_game.cpp': ['app/game_state.h', 'file_guards/whole_file.h', 'desktop/display.h'],
    'app/main_loop.cpp': ['app/game_state.h', 'play/level.h', 'screens/title_menu.h',
                          'app/startup.h', 'desktop/display.h'],
    'app/main_loop.h': [],
    'app/main.cpp': ['app/main_loop.h'],
    'app/startup.h': [],
    'app/startup.cpp': ['app/startup.h', 'screens/message_box.h'],
    'play/level.h': [],
    'play/level.cpp': ['play/level.h', 'app/game_state.h', 'app/play_input.h',
                       'screens/end_sequences.h', 'screens/message_box.h'],
    'screens/end_sequences.h': [],
    'screens/message_box.h': [],
    'screens/title_menu.h': [],
    'screens/title_menu.cpp': ['screens/title_menu.h', 'play/level.h', 'app/game_state.h',
                               'file_guards/whole_file.h'],
    'app/tests/anything_test.cpp': ['screens/title_menu.h', 'app/main_loop.h'],
}


class RuleOnFixtureTrees(unittest.TestCase):
    def test_a_tree_that_keeps_the_rule_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, LAWFUL_TREE)
            self.assertEqual(broken_arrows(root), [])

    def test_each_arrow_the_rule_forbids_is_reported(self):
        cases = [
            ('file_guards/picture_check.cpp', 'desktop/display.h',
             'file_guards may not include desktop'),
            ('file_guards/picture_check.cpp', 'app/game_state.h',
             'file_guards may not include frame'),
            ('desktop/display.cpp', 'app/game_state.h', 'desktop may not include frame'),
            ('desktop/display.cpp', 'play/level.h', 'desktop may not include play'),
            ('desktop/display.cpp', 'screens/title_menu.h', 'desktop may not include screens'),
            ('desktop/display.cpp', 'screens/message_box.h', 'desktop may not include screens'),
            ('app/saved_game.cpp', 'play/level.h', 'frame may not include play'),
            ('app/saved_game.cpp', 'screens/message_box.h', 'frame may not include screens'),
            ('app/game_state.h', 'app/startup.h', 'frame may not include top'),
            ('play/level.cpp', 'desktop/display.h', 'play may not include desktop'),
            ('play/level.cpp', 'file_guards/whole_file.h', 'play may not include file_guards'),
            ('play/level.cpp', 'screens/title_menu.h', 'play may not include screens'),
            ('play/level.h', 'app/main_loop.h', 'play may not include top'),
            ('screens/title_menu.cpp', 'desktop/display.h', 'screens may not include desktop'),
            ('screens/title_menu.cpp', 'app/main_loop.h', 'screens may not include top'),
            ('screens/title_menu.cpp', 'screens/missing.h', 'no such game header'),
            ('extra/lost.h', '', 'the file belongs to no layer'),
        ]
        for source, target, reason in cases:
            with self.subTest(source=source, target=target):
                tree = {path: list(includes) for path, includes in LAWFUL_TREE.items()}
                tree.setdefault(source, [])
                if target:
                    tree[source].append(target)
                with tempfile.TemporaryDirectory() as root:
                    write_tree(root, tree)
                    self.assertEqual(broken_arrows(root), [(source, target, reason)])


class RuleOnTheGame(unittest.TestCase):
    def test_the_game_keeps_the_rule(self):
        # The rule is read from real includes: a tree with none would pass
        # without checking anything.
        self.assertGreater(include_count(SRC_DIR), 50)
        for layer in LAYERS:
            with self.subTest(layer=layer):
                self.assertTrue(any(layer_of(path) == layer
                                    for path in product_sources(SRC_DIR)))
        # Every folder of the game has its place in the order.
        folders = sorted(name for name in os.listdir(SRC_DIR)
                         if os.path.isdir(os.path.join(SRC_DIR, name)))
        self.assertEqual(folders, sorted(FOLDER_LAYERS))
        broken = broken_arrows(SRC_DIR)
        self.assertEqual(broken, [], '\n'.join('src/%s -> %s: %s' % arrow for arrow in broken))


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--src', required=True, help='the src/ folder of the game')
    args, rest = parser.parse_known_args()
    SRC_DIR = os.path.abspath(args.src)
    unittest.main(argv=[sys.argv[0]] + rest)
