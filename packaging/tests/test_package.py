"""The Debian package built by cpack: its file name, its fields and dependencies
(the runtime libraries, never a -dev package), the files it installs under /usr, and
no maintainer scripts, so removing it leaves every player's folder alone."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import installed
from installed import harness

EXECUTABLE = ('./usr/games/quasmoor', './usr/lib/games/quasmoor/quasmoor')


def run(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, **options).stdout


def project_version():
    with open(os.path.join(installed.BUILD_DIR, 'CMakeCache.txt')) as cache:
        for line in cache:
            if line.startswith('CMAKE_PROJECT_VERSION:'):
                return line.strip().split('=', 1)[1]
    raise AssertionError('no project version in the build\'s cache')


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix='quasmoor-package.')
        done = subprocess.run(['cpack', '-G', 'DEB', '-B', cls.out, '--config',
                               os.path.join(installed.BUILD_DIR, 'CPackConfig.cmake')],
                              cwd=cls.out, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        if done.returncode != 0:
            raise AssertionError('cpack failed:\n' + done.stdout)
        cls.debs = sorted(n for n in os.listdir(cls.out) if n.endswith('.deb'))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def deb(self):
        self.assertEqual(len(self.debs), 1, 'packages built: %r' % self.debs)
        return os.path.join(self.out, self.debs[0])

    def test_the_file_is_named_for_the_package_version_and_architecture(self):
        architecture = run('dpkg', '--print-architecture', text=True).strip()
        self.assertEqual(self.debs, ['quasmoor_%s_%s.deb' % (project_version(), architecture)])

    def test_the_fields_name_a_game_that_needs_only_runtime_libraries(self):
        def field(name):
            return run('dpkg-deb', '-f', self.deb(), name, text=True).strip()
        architecture = run('dpkg', '--print-architecture', text=True).strip()
        for name, expected in (('Package', 'quasmoor'), ('Version', project_version()),
                               ('Architecture', architecture), ('Section', 'games')):
            self.assertEqual(field(name), expected, name)
        self.assertRegex(field('Maintainer'), r'^[^<>]+ <[^<>@\s]+@[^<>\s]+>$')
        self.assertTrue(field('Description').split('\n')[0].strip(), 'a summary line')
        depends = {re.split(r'[\s(]', part.strip())[0]
                   for part in field('Depends').split(',')}
        for library in ('liballegro4.4', 'libc6'):
            self.assertIn(library, depends, 'Depends: %s' % field('Depends'))
        self.assertEqual([d for d in depends if d.endswith('-dev')], [],
                         'a development package among Depends')

    def test_it_installs_the_games_files_under_usr_owned_by_root(self):
        listing = run('dpkg-deb', '-c', self.deb(), text=True).splitlines()
        files = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, 'root/root', path)
            if not mode.startswith('d'):
                files[path] = mode
        self.assertEqual(sorted(files), ['./usr/' + f for f in installed.expected_files()])
        for path, mode in files.items():
            expected = '-rwxr-xr-x' if path in EXECUTABLE else '-rw-r--r--'
            self.assertEqual(mode, expected, 'mode of %s' % path)

    def test_the_packaged_files_name_the_system_paths_and_hold_the_built_data(self):
        tree = installed.temporary_folder(self, 'unpacked')
        run('dpkg-deb', '-x', self.deb(), tree)
        launcher = installed.read(os.path.join(tree, 'usr', installed.LAUNCHER)).decode()
        self.assertIn("program='/usr/lib/games/quasmoor/quasmoor'\n", launcher)
        self.assertIn("data_dir='/usr/share/games/quasmoor'\n", launcher)
        entry = installed.read(os.path.join(tree, 'usr', installed.DESKTOP)).decode()
        self.assertIn('\nExec=/usr/games/quasmoor\n', entry)
        for name in harness.DATA_FILES:
            packaged = installed.read(os.path.join(tree, 'usr', installed.DATA_DIR, name))
            self.assertTrue(packaged == installed.read(os.path.join(installed.run_dir(), name)),
                            'the packaged %s differs from the built one' % name)

    def test_no_maintainer_script_can_touch_a_players_folder(self):
        control = run('dpkg-deb', '--ctrl-tarfile', self.deb())
        members = run('tar', '-t', input=control).decode().split()
        names = sorted(os.path.basename(m) for m in members if not m.endswith('/'))
        self.assertEqual(names, ['control', 'md5sums'])


if __name__ == '__main__':
    installed.main()
