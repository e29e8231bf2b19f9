"""Installs the built game into a temporary prefix for the packaging tests, and
knows where each installed file belongs. Python stdlib only."""
import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', '..', 'tests', 'e2e'))
import harness  # noqa: E402  (the end-to-end tests' game runner and screen reader)

BUILD_DIR = None
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ICON_SIZES = (32, 48, 64, 128, 256)
# Where each installed file goes below the prefix.
LAUNCHER = 'games/quasmoor'
PROGRAM = 'lib/games/quasmoor/quasmoor'
DATA_DIR = 'share/games/quasmoor'
DESKTOP = 'share/applications/quasmoor.desktop'
MAN_PAGE = 'share/man/man6/quasmoor.6.gz'
METAINFO = 'share/metainfo/org.quasmoor.quasmoor.metainfo.xml'
ICONS = ['share/icons/hicolor/%dx%d/apps/quasmoor.png' % (s, s) for s in ICON_SIZES]
PLAYER_FILES = ('hiscores.lst', 'game.sav', 'dump.scr')


def main():
    """Takes --build-dir off the command line and runs the script's cases."""
    global BUILD_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument('--build-dir', required=True)
    args, rest = parser.parse_known_args()
    BUILD_DIR = os.path.abspath(args.build_dir)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def project_version():
    """The version the build was configured with."""
    with open(os.path.join(BUILD_DIR, 'CMakeCache.txt')) as cache:
        for line in cache:
            if line.startswith('CMAKE_PROJECT_VERSION:'):
                return line.strip().split('=', 1)[1]
    raise AssertionError('no project version in the build\'s cache')


def run_dir():
    return os.path.join(BUILD_DIR, 'run')


def expected_files():
    """Every file an install puts below its prefix."""
    files = [LAUNCHER, PROGRAM, DESKTOP, MAN_PAGE, METAINFO] + ICONS
    files += [os.path.join(DATA_DIR, name) for name in harness.DATA_FILES]
    return sorted(files)


def install(prefix, destdir=None):
    """Runs `cmake --install` of the build into prefix; returns its output."""
    env = dict(os.environ)
    env.pop('DESTDIR', None)
    if destdir:
        env['DESTDIR'] = destdir
    done = subprocess.run(['cmake', '--install', BUILD_DIR, '--prefix', prefix], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise AssertionError('cmake --install failed:\n' + done.stdout)
    return done.stdout


def files_below(root):
    """The files (and links) below root, as paths relative to it."""
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def temporary_folder(case, name):
    """A fresh folder removed when the test case ends."""
    folder = tempfile.mkdtemp(prefix='quasmoor-%s.' % name)
    case.addCleanup(shutil.rmtree, folder, True)
    return folder


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def desktop_entry(path):
    """The [Desktop Entry] group of a menu entry file, keys as written."""
    parser = configparser.RawConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding='utf-8')
    return parser['Desktop Entry']
