"""Fault injection for the end-to-end tests: a launcher that lets writes past a
file-size limit fail instead of killing the game, folders that are full or
read-only, killing the game mid-write, checks that the files it leaves are
whole.
"""
import os
import resource
import shutil
import signal
import struct
import subprocess
import tempfile

import harness

SANITIZER_MARKS = ('ERROR: AddressSanitizer', 'runtime error:', 'Shutting down Allegro due to')
PICTURE_SIZE = 14 + 40 + 1024 + 320 * 240  # "dump.scr" as the game's save_bmp writes it
# Each write's temporary is the file's name, this suffix and an ending of its own.
TEMPORARY_PREFIXES = ('game.sav.tmp', 'dump.scr.tmp', 'hiscores.lst.new', 'quasmoor.cfg.tmp')


def temporaries(game, prefixes=TEMPORARY_PREFIXES):
    """The temporary files in the game's folder, sorted."""
    return sorted(n for n in os.listdir(game.folder) if n.startswith(tuple(prefixes)))


def sanitizer_report(game):
    """The first line of a sanitizer or crash report on the game's stderr, or None."""
    for line in game.output()[1].splitlines():
        if any(mark in line for mark in SANITIZER_MARKS):
            return line
    return None


def sanitized(game_binary):
    """True when the binary was built with AddressSanitizer (its memory use
    then grows by design, with the quarantine of freed blocks)."""
    with open(game_binary, 'rb') as binary:
        return b'__asan_init' in binary.read()


class FaultGame(harness.Game):
    """A game started so that a write past a file-size limit fails with EFBIG,
    as on a full disk, instead of the default SIGXFSZ ending the process."""

    def start(self, env=None):
        if self.message_log and os.path.exists(self.message_log):
            os.remove(self.message_log)
        # Kept out of the game's folder, which may be made full or read-only,
        # and added to when the game is started again.
        if getattr(self, 'logs', None) is None:
            self.logs = tempfile.mkdtemp(prefix='quasmoor-e2e-logs.')
        for log in (getattr(self, 'stdout', None), getattr(self, 'stderr', None)):
            if log is not None:
                log.close()
        self.stdout = open(os.path.join(self.logs, 'stdout.txt'), 'ab')
        self.stderr = open(os.path.join(self.logs, 'stderr.txt'), 'ab')

        def ignore_file_size_signal():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        self.process = subprocess.Popen([harness.OPTIONS.game], cwd=self.folder, env=env,
                                        stdout=self.stdout, stderr=self.stderr,
                                        restore_signals=False,
                                        preexec_fn=ignore_file_size_signal)
        return self

    def output(self):
        self.stdout.flush()
        self.stderr.flush()
        texts = []
        for name in ('stdout.txt', 'stderr.txt'):
            with open(os.path.join(self.logs, name), 'rb') as log:
                texts.append(log.read().decode(errors='replace'))
        return tuple(texts)

    def stop(self):
        super().stop()
        if getattr(self, 'logs', None) is not None:
            shutil.rmtree(self.logs, ignore_errors=True)

    def kill(self):
        """SIGKILL, as a power cut would leave things; releases any held key."""
        self.process.kill()
        self.process.wait()

    def rss_kb(self):
        with open('/proc/%d/status' % self.process.pid) as status:
            for line in status:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
        return None


# Folders where writes fail -----------------------------------------------------------

def can_mount():
    """True when this process may mount file systems (root, with mount allowed)."""
    if os.geteuid() != 0:
        return False
    target = tempfile.mkdtemp(prefix='quasmoor-mount-probe.')
    try:
        mounted = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', target],
                                 stderr=subprocess.DEVNULL).returncode == 0
        if mounted:
            subprocess.run(['umount', target], check=True)
        return mounted
    finally:
        os.rmdir(target)


class FullFolder:
    """The game's folder on a small tmpfs of its own. break_writes() takes
    every free block, so writes fail midway with ENOSPC; break_table_writes()
    also takes every free inode, so no file can be made even after the game
    empties its saved game and frees blocks."""
    name = 'a full file system'

    def __init__(self, game):
        self.game = game
        saved = {n: game.read(n) for n in os.listdir(game.folder)}
        subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=4m,nr_inodes=200', 'tmpfs',
                        game.folder], check=True)
        for file_name, content in saved.items():
            game.write(file_name, content)
        self.fillers = []

    def break_writes(self):
        path = self.game.path('filler-%d' % len(self.fillers))
        self.fillers.append(path)
        with open(path, 'wb', buffering=0) as filler:
            try:
                while True:
                    filler.write(b'\0' * 4096)
            except OSError:
                pass

    def break_table_writes(self):
        self.break_writes()
        try:
            while True:
                path = self.game.path('filler-%d' % len(self.fillers))
                open(path, 'wb').close()
                self.fillers.append(path)
        except OSError:
            pass

    def mend_writes(self):
        for path in self.fillers:
            os.remove(path)
        self.fillers = []

    def close(self):
        subprocess.run(['umount', '-l', self.game.folder], check=False)


class FileSizeLimit:
    """A file-size limit of 64 bytes set on the running game: every longer
    write fails with EFBIG (the launcher ignores SIGXFSZ)."""
    name = 'a file-size limit'

    def __init__(self, game):
        self.game = game

    def break_writes(self):
        hard = resource.prlimit(self.game.process.pid, resource.RLIMIT_FSIZE)[1]
        resource.prlimit(self.game.process.pid, resource.RLIMIT_FSIZE, (64, hard))

    def break_table_writes(self):
        self.break_writes()

    def mend_writes(self):
        hard = resource.prlimit(self.game.process.pid, resource.RLIMIT_FSIZE)[1]
        resource.prlimit(self.game.process.pid, resource.RLIMIT_FSIZE, (hard, hard))

    def close(self):
        pass


def remount(folder, mode):
    done = subprocess.run(['mount', '-o', 'remount,bind,' + mode, folder],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise RuntimeError('remounting %s %s: %s' % (folder, mode, done.stdout.strip()))


class ReadOnlyFolder:
    """The game's folder made read-only while the game runs. Root ignores the
    folder's permission bits, so as root the folder is a bind mount of itself
    remounted read-only; otherwise the folder loses its write permission."""
    name = 'a read-only folder'

    def __init__(self, game):
        self.game = game
        self.mounted = os.geteuid() == 0
        if self.mounted:
            subprocess.run(['mount', '--bind', game.folder, game.folder], check=True)

    def break_writes(self):
        if self.mounted:
            remount(self.game.folder, 'ro')
        else:
            os.chmod(self.game.folder, 0o555)

    def break_table_writes(self):
        self.break_writes()

    def mend_writes(self):
        if self.mounted:
            remount(self.game.folder, 'rw')
        else:
            os.chmod(self.game.folder, 0o755)

    def close(self):
        if self.mounted:
            subprocess.run(['umount', '-l', self.game.folder], check=False)
        else:
            os.chmod(self.game.folder, 0o755)


# What the game leaves behind ---------------------------------------------------------

def saved_game_fault(data):
    """Why "game.sav" is not a file the game could have written, or None."""
    if len(data) == 0:
        return None
    if len(data) != harness.SAVED_GAME_SIZE:
        return 'game.sav holds %d bytes' % len(data)
    state = harness.parse_saved_game(data)
    if not 1 <= state['level'] <= 10 or not 0 <= state['score'] or state['lives'] > 6:
        return 'game.sav holds level %(level)d, score %(score)d, lives %(lives)d' % state
    return None


def picture_fault(data):
    """Why "dump.scr" is neither empty nor a whole 320x240 8-bit BMP, or None."""
    if len(data) == 0:
        return None
    if len(data) != PICTURE_SIZE or data[:2] != b'BM':
        return 'dump.scr holds %d bytes' % len(data)
    width, height = struct.unpack_from('<ii', data, 18)
    bits, = struct.unpack_from('<H', data, 28)
    if (width, height, bits) != (320, 240, 8):
        return 'dump.scr is %dx%d in %d bits' % (width, height, bits)
    return None


def score_rows(data):
    """"hiscores.lst" as fifteen (name, score) rows; ValueError unless it is
    exactly fifteen name lines, each followed by a decimal score line."""
    text = data.decode('latin-1')
    if not text.endswith('\n'):
        raise ValueError('hiscores.lst does not end with a newline')
    lines = text[:-1].split('\n')
    if len(lines) != 30:
        raise ValueError('hiscores.lst holds %d lines' % len(lines))
    return [(lines[2 * i], int(lines[2 * i + 1], 10)) for i in range(15)]


def read_or_empty(game, name):
    return game.read(name) if os.path.exists(game.path(name)) else b''
