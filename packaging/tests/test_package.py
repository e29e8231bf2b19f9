"""The Debian package built the Debian way, `dpkg-buildpackage -us -uc -b` on a copy of
the source: the package and its debug symbols, their fields and dependencies (the
runtime libraries, never a -dev package), the files under /usr with the copyright and
changelog, a hardened binary built without a warning, no maintainer scripts (so
removal leaves every player's folder alone), and lintian with no error or warning."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import installed
from installed import harness

EXECUTABLE = ('./usr/games/quasmoor', './usr/lib/games/quasmoor/quasmoor')
DOCS = ['share/doc/quasmoor/changelog.gz', 'share/doc/quasmoor/copyright']
# The section of packaging/README.md that explains each lintian tag still shown.
EXPLAINED_TAGS = 'Remaining lintian tags'


def run(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, **options).stdout


def copy_source(destination):
    """Copies the project's files as git sees them (tracked, or new and not ignored),
    so the package is built from what a clean checkout of this tree would hold."""
    listed = run('git', '-C', installed.SOURCE_DIR, 'ls-files', '-z', '--cached', '--others',
                 '--exclude-standard')
    for relative in sorted(set(listed.decode().split('\0')) - {''}):
        source = os.path.join(installed.SOURCE_DIR, relative)
        if not os.path.lexists(source):
            continue  # deleted in the working tree, not yet in git
        target = os.path.join(destination, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def build_package(out, source):
    """Builds the packages of a copy of the project in source into out; gives the
    build's output."""
    copy_source(source)
    env = dict(os.environ)
    env['DEB_BUILD_OPTIONS'] = 'parallel=%d' % (os.cpu_count() or 1)
    done = subprocess.run(['dpkg-buildpackage', '-us', '-uc', '-b'], cwd=source, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise AssertionError('dpkg-buildpackage failed:\n' + done.stdout[-6000:])
    return done.stdout


def explained_lintian_tags(source):
    """The tags named in backquotes at the start of the list items of the section on
    lintian in the packaging README of the built source."""
    with open(os.path.join(source, 'packaging', 'README.md')) as f:
        text = f.read()
    start = text.index('## ' + EXPLAINED_TAGS)
    section = text[start:].split('\n## ', 1)[0]
    return set(re.findall(r'^- `([a-z0-9.+-]+)`', section, re.MULTILINE))


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix='quasmoor-package.')
        cls.source = os.path.join(cls.out, 'quasmoor')
        cls.log = build_package(cls.out, cls.source)
        cls.debs = sorted(n for n in os.listdir(cls.out) if n.endswith('.deb'))
        cls.architecture = run('dpkg', '--print-architecture', text=True).strip()
        cls.version = installed.project_version()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def deb(self, name='quasmoor'):
        path = os.path.join(self.out, '%s_%s_%s.deb' % (name, self.version, self.architecture))
        self.assertTrue(os.path.isfile(path), '%s missing; built: %r' % (path, self.debs))
        return path

    def unpacked(self, name='quasmoor'):
        tree = installed.temporary_folder(self, 'unpacked')
        run('dpkg-deb', '-x', self.deb(name), tree)
        return tree

    def test_the_package_and_its_debug_symbols_are_named_for_version_and_architecture(self):
        suffix = '_%s_%s.deb' % (self.version, self.architecture)
        self.assertEqual(self.debs, ['quasmoor-dbgsym' + suffix, 'quasmoor' + suffix])

    def test_the_fields_name_a_game_that_needs_only_runtime_libraries(self):
        def field(name):
            return run('dpkg-deb', '-f', self.deb(), name, text=True).strip()
        for name, expected in (('Package', 'quasmoor'), ('Version', self.version),
                               ('Architecture', self.architecture), ('Section', 'games'),
                               ('Recommends', 'x11-utils')):
            self.assertEqual(field(name), expected, name)
        self.assertRegex(field('Maintainer'), r'^[^<>]+ <[^<>@\s]+@[^<>\s]+\.[a-z]+>$')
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
        self.assertEqual(sorted(files),
                         sorted('./usr/' + f for f in installed.expected_files() + DOCS))
        for path, mode in files.items():
            expected = '-rwxr-xr-x' if path in EXECUTABLE else '-rw-r--r--'
            self.assertEqual(mode, expected, 'mode of %s' % path)

    def test_the_packaged_files_name_the_system_paths_and_hold_the_built_data(self):
        tree = self.unpacked()
        launcher = installed.read(os.path.join(tree, 'usr', installed.LAUNCHER)).decode()
        self.assertIn("program='/usr/lib/games/quasmoor/quasmoor'\n", launcher)
        self.assertIn("data_dir='/usr/share/games/quasmoor'\n", launcher)
        entry = installed.read(os.path.join(tree, 'usr', installed.DESKTOP)).decode()
        self.assertIn('\nExec=/usr/games/quasmoor\n', entry)
        for name in harness.DATA_FILES:
            packaged = installed.read(os.path.join(tree, 'usr', installed.DATA_DIR, name))
            self.assertTrue(packaged == installed.read(os.path.join(installed.run_dir(), name)),
                            'the packaged %s differs from the built one' % name)
        copyright_file = installed.read(os.path.join(tree, 'usr', DOCS[1]))
        self.assertEqual(copyright_file, installed.read(
            os.path.join(self.source, 'debian', 'copyright')))

    def test_the_binary_is_hardened_and_its_debug_symbols_are_in_the_dbgsym_package(self):
        program = os.path.join(self.unpacked(), 'usr', installed.PROGRAM)
        dynamic = run('readelf', '--wide', '--dynamic', program, text=True)
        self.assertIn('BIND_NOW', dynamic, 'linked with -z now')
        self.assertRegex(dynamic, r'FLAGS_1\).*\bPIE\b', 'a position-independent executable')
        symbols = run('readelf', '--wide', '--dyn-syms', program, text=True)
        self.assertRegex(symbols, r'__\w+_chk\b', 'no fortified library call')
        self.assertNotIn('.debug_info', run('readelf', '--wide', '--sections', program,
                                            text=True), 'the installed binary is not stripped')
        build_id = re.search(r'Build ID: ([0-9a-f]+)',
                             run('readelf', '--notes', program, text=True)).group(1)
        debug = os.path.join(self.unpacked('quasmoor-dbgsym'), 'usr', 'lib', 'debug',
                             '.build-id', build_id[:2], build_id[2:] + '.debug')
        self.assertTrue(os.path.isfile(debug), 'no debug file for build id %s' % build_id)
        self.assertIn('.debug_info', run('readelf', '--wide', '--sections', debug, text=True))

    def test_the_hardened_build_gives_no_compiler_warning(self):
        self.assertTrue('-D_FORTIFY_SOURCE=2' in self.log,
                        'the build did not use the flags of dpkg-buildflags')
        warnings = [line for line in self.log.splitlines() if 'warning:' in line]
        self.assertEqual(warnings, [], 'compiler warnings')

    def test_no_maintainer_script_can_touch_a_players_folder(self):
        control = run('dpkg-deb', '--ctrl-tarfile', self.deb())
        members = run('tar', '-t', input=control).decode().split()
        names = sorted(os.path.basename(m) for m in members if not m.endswith('/'))
        self.assertEqual(names, ['control', 'md5sums'])

    def test_lintian_finds_no_error_or_warning_and_every_other_tag_is_explained(self):
        lintian = shutil.which('lintian')
        self.assertIsNotNone(lintian, 'lintian is missing: run scripts/setup --tests')
        changes = os.path.join(self.out, 'quasmoor_%s_%s.changes' %
                               (self.version, self.architecture))
        done = subprocess.run([lintian, '--pedantic', '-I', '-E', changes],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        tags = [line for line in done.stdout.splitlines() if re.match(r'^[A-Z]: ', line)]
        self.assertEqual([t for t in tags if t[0] in 'EW'], [], done.stdout)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        unexplained = {t.split()[2] for t in tags} - explained_lintian_tags(self.source)
        self.assertEqual(unexplained, set(), 'tags that packaging/README.md does not explain')


if __name__ == '__main__':
    installed.main()
