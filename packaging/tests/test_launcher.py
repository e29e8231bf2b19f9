"""The installed launcher, run headless with temporary homes: the player's folder made
and filled, the title menu shown, separate tables for two players, data files
refreshed after an upgrade beside the player's own files, a folder that cannot
be made or written reported with status 1, and its options answered like any
command's."""
import argparse
import os
import shutil
import subprocess
import tempfile
import unittest

import installed
from installed import harness
import screens

# Arguments, with the status the launcher ends with and the start of what it
# prints: on stdout for an answer, on stderr for a usage error.
OPTION_CASES = [
    (['--help'], 0, 'Usage: quasmoor [--window | --fullscreen] [--scale N] [--no-sound]\n'
                    '       quasmoor --help | --version\n'),
    (['--version'], 0, 'quasmoor %(version)s\n'),
    (['-h'], 2, 'quasmoor: unexpected arguments: -h\n'),
    (['--help', '--version'], 2, 'quasmoor: unexpected arguments: --help --version\n'),
    (['--version', 'extra'], 2, 'quasmoor: unexpected arguments: --version extra\n'),
    (['play'], 2, 'quasmoor: unexpected arguments: play\n'),
    ([''], 2, 'quasmoor: unexpected arguments: \n'),
    (['--window', '--help'], 2, 'quasmoor: unexpected arguments: --window --help\n'),
    (['--scale'], 2, 'quasmoor: unexpected arguments: --scale\n'),
    (['--scale', '0'], 2, 'quasmoor: unexpected arguments: --scale 0\n'),
    (['--scale', '100'], 2, 'quasmoor: unexpected arguments: --scale 100\n'),
    (['--scale', 'x', '--window'], 2, 'quasmoor: unexpected arguments: --scale x --window\n'),
    (['--scale', '--window'], 2, 'quasmoor: unexpected arguments: --scale --window\n'),
    (['--fullscreen', '-w'], 2, 'quasmoor: unexpected arguments: --fullscreen -w\n'),
    (['--no-sound', '--sound'], 2, 'quasmoor: unexpected arguments: --no-sound --sound\n'),
]

# A table only the first player has: its top rows differ from the default table.
ALICE_TABLE = [('Alice of the first home', 90000 - 5000 * i) for i in range(15)]


class Launcher(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='quasmoor-launcher.')
        cls.prefix = os.path.join(cls.root, "prefix with a space and a ' quote")
        installed.install(cls.prefix)
        cls.use_prefix(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    @staticmethod
    def use_prefix(prefix):
        """Points the game runner at an installed launcher; the runner's own
        folder then gets the installed data, for the screen readers."""
        harness.OPTIONS = argparse.Namespace(
            game=os.path.join(prefix, installed.LAUNCHER),
            run_dir=os.path.join(prefix, installed.DATA_DIR), screenshots=None)

    def home(self, name='home'):
        """A player's home holding the headless sound set-up, as the real one does."""
        home = installed.temporary_folder(self, name)
        for config in ('.asoundrc', 'allegro.cfg'):
            shutil.copy(os.path.join(os.environ['HOME'], config), home)
        return home

    def environment(self, home, display=True, **changes):
        env = {k: v for k, v in os.environ.items() if k != 'XDG_DATA_HOME'}
        env['HOME'] = home
        if not display:
            del env['DISPLAY']
        for key, value in changes.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def start(self, home, name='launcher'):
        game = harness.Game(name).start(self.environment(home))
        self.addCleanup(game.stop)
        return game

    def start_without_display(self, home, **changes):
        """Runs the launcher with no display: it does all its work, then the game
        stops at once with status 1. Gives the status and the game's stderr."""
        game = harness.Game('no-display', omit=harness.DATA_FILES)
        self.addCleanup(game.stop)
        game.start(self.environment(home, display=False, **changes))
        return game.wait_exit(), game.output()[1]

    def folder(self, home):
        return os.path.join(home, '.local', 'share', 'quasmoor')

    def assert_holds_the_installed_data(self, folder, data_dir):
        for name in harness.DATA_FILES:
            self.assertTrue(installed.read(os.path.join(folder, name)) ==
                            installed.read(os.path.join(data_dir, name)),
                            'the copy of %s differs from the installed file' % name)

    def exit_from_menu(self, game, reader, menu):
        screens.choose(game, reader, menu, 7)
        self.assertEqual(game.wait_exit(), 0, 'status after "Exit to OS"')

    def test_a_first_start_fills_the_players_folder_and_shows_the_title_menu(self):
        home = self.home()
        game = self.start(home)
        self.assertTrue(game.wait_for_window(), 'the game window')
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        game.screenshot('installed_title_menu.png')
        folder = self.folder(home)
        self.assertEqual(os.path.realpath('/proc/%d/cwd' % game.process.pid), folder,
                         'the game runs in the player\'s folder')
        self.assert_holds_the_installed_data(folder, harness.OPTIONS.run_dir)
        leftovers = set(os.listdir(folder)) - set(harness.DATA_FILES) - \
            set(installed.PLAYER_FILES)
        self.assertEqual(leftovers, set(), 'files beside the data and the player\'s own')
        self.assertIsNone(game.message(), 'a message box at a clean start')
        entry = installed.desktop_entry(os.path.join(self.prefix, installed.DESKTOP))
        classes = [c for c, _ in harness.window_identities() if c is not None]
        self.assertEqual([c[1] for c in classes], [entry['StartupWMClass']],
                         'the window\'s class is the one the menu entry expects')
        self.exit_from_menu(game, reader, menu)

    def test_display_options_reach_the_game(self):
        home = self.home('display')
        game = harness.Game('display-options').start(self.environment(home),
                                                     args=['--window', '--scale', '1'])
        self.addCleanup(game.stop)
        screens.wait_for_menu(game, screens.MenuReader(game))
        with open(os.path.join(self.folder(home), 'quasmoor.cfg'), 'rb') as f:
            self.assertEqual(f.read(), b'[display]\nmode = window\nscale = 1\n')
        tree = subprocess.run(['xwininfo', '-root', '-tree'], stdout=subprocess.PIPE,
                              text=True).stdout
        self.assertIn('"Quasmoor": ("quasmoor" "Quasmoor")  320x240+', tree, 'the window')

    def show_table(self, home, name):
        """Starts the game, shows its table and leaves; gives the table's text."""
        game = self.start(home, name)
        reader = screens.MenuReader(game)
        menu = screens.wait_for_menu(game, reader)
        screens.choose(game, reader, menu, 3)
        table = screens.cycling_table(game)
        game.key('space')
        self.exit_from_menu(game, reader, screens.wait_for_menu(game, reader))
        return table

    def test_two_players_keep_their_own_tables(self):
        alice, bob = self.home('alice'), self.home('bob')
        os.makedirs(self.folder(alice))
        alice_scores = os.path.join(self.folder(alice), 'hiscores.lst')
        with open(alice_scores, 'wb') as f:
            f.write(screens.write_scores(ALICE_TABLE))
        alice_table = self.show_table(alice, 'alice')
        bob_table = self.show_table(bob, 'bob')

        self.assertEqual(installed.read(alice_scores), screens.write_scores(ALICE_TABLE),
                         'the first player\'s table was changed')
        with open(os.path.join(self.folder(bob), 'hiscores.lst'), 'rb') as f:
            bob_rows = f.read().decode('latin-1').split('\n')
        self.assertEqual(bob_rows[:2], ['Bartleby the Lamp Oiler', '10000'],
                         'the second player starts from the default table')
        for row in (1, 15):
            self.assertNotEqual(alice_table[row], bob_table[row],
                                'row %d looks the same for both players' % row)
        self.assertEqual(alice_table[0], bob_table[0], 'the title differs')

    def test_an_upgrade_refreshes_the_data_and_keeps_the_players_files(self):
        prefix = os.path.join(installed.temporary_folder(self, 'upgrade'), 'usr')
        installed.install(prefix)
        self.use_prefix(prefix)
        self.addCleanup(self.use_prefix, self.prefix)
        data_dir = os.path.join(prefix, installed.DATA_DIR)
        home = self.home()
        status, stderr = self.start_without_display(home)
        self.assertEqual(status, 1, 'without a display the game stops')
        self.assertIn('cannot start the display', stderr, 'the game was not started')
        folder = self.folder(home)
        self.assert_holds_the_installed_data(folder, data_dir)

        player = {'hiscores.lst': screens.write_scores(ALICE_TABLE),
                  'game.sav': bytes(range(256)) * 23, 'dump.scr': b'BM' + b'\x01' * 200}
        for name, content in player.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(content)

        def installed_path(name):
            return os.path.join(data_dir, name)

        def copy(name):
            return os.path.join(folder, name)

        # The upgrade: title.bmp is new and newer than the player's copy.
        upgraded = installed.read(installed_path('wongame.bmp'))
        with open(installed_path('title.bmp'), 'wb') as f:
            f.write(upgraded)
        later = os.stat(copy('title.bmp')).st_mtime + 100
        os.utime(installed_path('title.bmp'), (later, later))
        # A player's own pop.wav, newer than the installed one, and a lost font.dat.
        own_sound = b'RIFF' + b'\x02' * 60
        with open(copy('pop.wav'), 'wb') as f:
            f.write(own_sound)
        os.utime(copy('pop.wav'), (later, later))
        os.remove(copy('font.dat'))
        untouched = os.stat(copy('sprites.dat'))

        status, _ = self.start_without_display(home)
        self.assertEqual(status, 1)
        cases = [('title.bmp, installed newer', 'title.bmp', upgraded),
                 ('pop.wav, the player\'s own and newer', 'pop.wav', own_sound),
                 ('font.dat, missing', 'font.dat', installed.read(installed_path('font.dat')))]
        cases += [('%s, the player\'s' % name, name, content)
                  for name, content in player.items()]
        for case, name, expected in cases:
            actual = installed.read(copy(name))
            self.assertTrue(actual == expected, '%s: not the expected content (%d bytes, '
                            'expected %d)' % (case, len(actual), len(expected)))
        self.assertEqual(os.stat(copy('title.bmp')).st_mtime, later,
                         'the copy keeps the installed file\'s time')
        now = os.stat(copy('sprites.dat'))
        self.assertEqual((now.st_ino, now.st_mtime), (untouched.st_ino, untouched.st_mtime),
                         'an up-to-date copy was written again')
        self.assertEqual(sorted(n for n in os.listdir(folder) if n.startswith('.')), [],
                         'temporary files left behind')

    def test_the_folder_follows_xdg_data_home_when_it_is_absolute(self):
        home = self.home()
        data_home = installed.temporary_folder(self, 'data-home')
        cases = [('absolute XDG_DATA_HOME', data_home, os.path.join(data_home, 'quasmoor')),
                 ('relative XDG_DATA_HOME', 'relative/data', self.folder(home)),
                 ('empty XDG_DATA_HOME', '', self.folder(home))]
        for case, value, folder in cases:
            with self.subTest(case=case):
                shutil.rmtree(self.folder(home), ignore_errors=True)
                status, stderr = self.start_without_display(home, XDG_DATA_HOME=value)
                self.assertIn('cannot start the display', stderr, 'the game was not started')
                self.assertTrue(os.path.isfile(os.path.join(folder, 'sprites.dat')),
                                '%s: no data in %s' % (case, folder))
                if folder != self.folder(home):
                    self.assertFalse(os.path.exists(self.folder(home)), 'a folder in HOME')

    def test_options_are_answered_without_a_display_or_the_players_folder(self):
        home = installed.temporary_folder(self, 'options-home')
        launcher = os.path.join(self.prefix, installed.LAUNCHER)
        for arguments, status, expected in OPTION_CASES:
            expected = expected % {'version': installed.project_version()}
            with self.subTest(arguments=arguments):
                done = subprocess.run([launcher] + arguments, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True, timeout=60,
                                      env=self.environment(home, display=False))
                self.assertEqual(done.returncode, status, 'exit status')
                answer, other = (done.stdout, done.stderr) if status == 0 else \
                    (done.stderr, done.stdout)
                self.assertTrue(answer.startswith(expected), 'printed %r' % answer)
                self.assertEqual(other, '', 'the other stream')
                if status == 2:
                    self.assertIn('--help', answer, 'the usage line')
                self.assertEqual(os.listdir(home), [], 'the launcher wrote in the home')

    def test_help_tells_the_players_own_keys_and_leaves_the_folder_alone(self):
        home = installed.temporary_folder(self, 'keys-home')
        launcher = os.path.join(self.prefix, installed.LAUNCHER)
        folder = self.folder(home)
        os.makedirs(folder)
        settings = os.path.join(folder, 'quasmoor.cfg')
        with open(settings, 'w') as f:
            f.write('[keys]\nfire = LCONTROL SPACE\nleft = a\n')
        done = subprocess.run([launcher, '--help'], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60,
                              env=self.environment(home, display=False))
        self.assertEqual(done.returncode, 0, done.stderr)
        for line in ('  fire   LCONTROL SPACE ', '  left   A ', '  right  RIGHT ', '--window',
                     '--version', 'gamepad', 'man 6 quasmoor'):
            self.assertIn(line, done.stdout)
        self.assertEqual(os.listdir(folder), ['quasmoor.cfg'], 'the launcher wrote in the folder')
        # Without a folder yet: the usual keys, and no folder made.
        other = installed.temporary_folder(self, 'keys-home-new')
        done = subprocess.run([launcher, '--help'], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60,
                              env=self.environment(other, display=False))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn('  fire   SPACE ', done.stdout)
        self.assertEqual(os.listdir(other), [])

    def unusable_folder_cases(self, home):
        """(case, environment changes, the folder the message must name, the words it
        must hold)."""
        blocker = os.path.join(home, 'a-file')
        with open(blocker, 'w') as f:
            f.write('not a folder\n')
        taken = os.path.join(home, 'taken')
        os.makedirs(taken)
        with open(os.path.join(taken, 'quasmoor'), 'w') as f:
            f.write('a file where the folder goes\n')
        cases = [
            ('XDG_DATA_HOME below a file', {'XDG_DATA_HOME': blocker + '/data'},
             blocker + '/data/quasmoor', 'cannot create the folder'),
            ('HOME is a file', {'HOME': blocker}, blocker + '/.local/share/quasmoor',
             'cannot create the folder'),
            ('a file where the folder goes', {'XDG_DATA_HOME': taken},
             taken + '/quasmoor', 'cannot create the folder'),
            ('neither HOME nor XDG_DATA_HOME', {'HOME': None}, None,
             'neither HOME nor XDG_DATA_HOME is set'),
        ]
        if os.geteuid() != 0:  # root writes in any folder, whatever its mode
            locked = os.path.join(home, 'locked')
            os.makedirs(os.path.join(locked, 'quasmoor'))
            os.chmod(os.path.join(locked, 'quasmoor'), 0o555)
            self.addCleanup(os.chmod, os.path.join(locked, 'quasmoor'), 0o755)
            cases.append(('a read-only folder', {'XDG_DATA_HOME': locked},
                          locked + '/quasmoor', 'cannot write in the folder'))
        else:
            print('note: running as root, so the read-only folder case is left out')
        return cases

    def test_a_folder_that_cannot_be_made_or_written_is_reported_with_status_1(self):
        home = self.home()
        for case, changes, folder, words in self.unusable_folder_cases(home):
            for display in (True, False):
                with self.subTest(case=case, display=display):
                    game = harness.Game('unusable', omit=harness.DATA_FILES)
                    self.addCleanup(game.stop)
                    game.start(self.environment(home, display=display, **changes))
                    status = game.wait_exit()
                    stderr = game.output()[1]
                    self.assertEqual(status, 1, 'exit status')
                    lines = stderr.splitlines()
                    self.assertEqual(len(lines), 1, 'stderr: %r' % stderr)
                    self.assertTrue(lines[0].startswith('quasmoor: '), lines[0])
                    self.assertIn(words, lines[0])
                    if folder:
                        self.assertIn(folder, lines[0], 'the folder is named')
                    if display:
                        self.assertEqual(game.message(), lines[0][len('quasmoor: '):],
                                         'the message box')
                    else:
                        self.assertIsNone(game.message(), 'a message box without a display')


if __name__ == '__main__':
    installed.main()
