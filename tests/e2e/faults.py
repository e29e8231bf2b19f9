"""Fault injection for the end-to-end tests: a launcher that lets writes past a
file-size limit fail instead of killing the game, folders that are full or
read-only, killing the game mid-write, checks that the files it leaves are
whole, and the few game moves these tests make (save, continue, lose).
"""
import os
import resource
import shutil
import signal
import struct
import subprocess
import tempfile
import time

import harness
import screens

SANITIZER_MARKS = ('ERROR: AddressSanitizer', 'runtime error:', 'Shutting down Allegro due to')
PICTURE_SIZE = 14 + 40 + 1024 + 320 * 240  # "dump.scr" as the game's save_bmp writes it
TEMPORARY_FILES = ('game.sav.tmp', 'dump.scr.tmp', 'hiscores.lst.new')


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


# Moves through the game --------------------------------------------------------------

def press_until(game, key, gone, what, tries=3):
    """Presses a key until gone(screen) is true. A page empties the keyboard
    buffer once it is drawn, so a key that arrives while the page still looks
    finished on screen but has not reached that point is lost: it is sent
    again (a key that was taken changes the screen within a few frames)."""
    for _ in range(tries):
        game.key(key)
        end = time.monotonic() + 2.0
        while time.monotonic() < end:
            if gone(game.capture()):
                return
    game.fail('%s did not take %s' % (what, key))


def choose(game, reader, menu, entry):
    menu = screens.move_highlight_to(game, reader, menu, entry)
    press_until(game, 'Return', lambda s: reader(s) is None, 'the menu')


def new_game(game, reader, field, menu=None):
    """From the title menu to a level in play."""
    menu = menu or screens.wait_for_menu(game, reader)
    choose(game, reader, menu, 1)
    game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
    press_until(game, 'Return', lambda s: field.caption_pixels(s) == 0, 'the level caption')
    game.wait_for(field.playing, 'play to begin')


def escape_to_menu(game, reader):
    """ESC during play: the game saves and returns to the title menu."""
    return game.hold_until('Escape', reader, 'the menu after ESC')


def move_ship(game, field, key, pixels=6):
    start = game.wait_for(field.ship_left, 'the ship')

    def moved(screen):
        now = field.ship_left(screen)
        return now is not None and abs(now - start) >= pixels
    game.hold_until(key, moved, 'the ship to move %s' % key)


def continue_game(game, reader, field, menu):
    choose(game, reader, menu, 2)
    game.wait_for(field.playing, 'the continued game')


def menu_again(game, reader, menu):
    """Through the high-score table and back, which makes the menu look at
    "game.sav" afresh."""
    choose(game, reader, menu, 3)
    screens.cycling_table(game)
    press_until(game, 'space', lambda s: screens.high_score_table(s) is None, 'the table')
    return screens.wait_for_menu(game, reader, 'the menu after the table')


def lethal(saved):
    """A saved game changed so that continuing it loses the last ship at once:
    no ship in reserve and an alien's shot just above the ship's middle."""
    state = harness.parse_saved_game(saved)
    state['lives'] = 0
    state['fire_odds'] = 1000000
    shot = {'x': state['player_x'] + 11, 'y': state['player_y'] - 10, 'length': 8,
            'colour': 57, 'colour_rising': 0, 'active': -1}
    state['enemy_shots'] = [{}] + [shot] + [{} for _ in range(98)]
    return harness.saved_game_bytes(state)


def start_a_lost_game(game, score=None):
    """Starts the game and plays it to the game-over story: a new game saved
    with ESC, made lethal (no ship left, a shot about to strike), continued.
    With a score, the saved game holds that score when it is lost."""
    game.start()
    reader, field = screens.MenuReader(game), screens.Field(game)
    new_game(game, reader, field)
    menu = escape_to_menu(game, reader)
    saved = lethal(game.read('game.sav'))
    if score is not None:
        state = harness.parse_saved_game(saved)
        state['score'] = score
        saved = harness.saved_game_bytes(state)
    game.write('game.sav', saved)
    lose_the_game(game, reader, field, menu)
    return reader, field


def lose_the_game(game, reader, field, menu):
    """Continues a lethal saved game; returns once the game-over story shows."""
    choose(game, reader, menu, 2)
    game.wait_for(screens.game_over_story(field.palette), 'the game-over story')


def datafile_bitmap(path, index):
    """(width, height, pixels) of bitmap object `index` of an unpacked datafile."""
    with open(path, 'rb') as source:
        data = source.read()
    at = 12
    for n in range(index + 1):
        while data[at:at + 4] == b'prop':
            at += 12 + struct.unpack_from('>I', data, at + 8)[0]
        length, = struct.unpack_from('>I', data, at + 4)
        body = data[at + 12:at + 12 + length]
        at += 12 + length
    bits, width, height = struct.unpack_from('>hHH', body)
    return width, height, body[6:6 + width * height]


def write_winning_game(game):
    """Writes a saved game of level ten with one alien left and the ship's shot
    already climbing into it, over a black picture: continuing it clears the
    level at once, which is the victory."""
    width, height, pixels = datafile_bitmap(game.path('sprites.dat'), 3)  # kind 0, frame 0
    opaque = {x: max(y for y in range(height) if pixels[y * width + x])
              for x in range(width) if any(pixels[y * width + x] for y in range(height))}
    column = min(opaque, key=lambda x: abs(x - width // 2))
    enemies = [{}]
    for n in range(1, 25):
        enemies.append({'x': 150 if n == 1 else 5 + 31 * ((n - 1) % 4),
                        'y': 60 if n == 1 else 26 + 27 * ((n - 1) // 4),
                        'w': width, 'h': height, 'sprite_base': 18, 'frame': 0,
                        'cooldown': 1, 'alive': -1 if n == 1 else 0})
    shot = {'x': 150 + column, 'y': 60 + opaque[column] + 12, 'length': 8, 'colour': 39,
            'colour_rising': -1, 'active': -1}
    game.write('game.sav', harness.saved_game_bytes({
        'level': 10, 'lives': 2, 'columns': 4, 'rows': 6, 'score': 0, 'player_x': 140,
        'player_y': 215, 'player_frame': 0, 'shots_in_flight': 1, 'march_direction': 1,
        'fire_odds': 1000000, 'march_period': 1000000, 'enemies': enemies,
        'player_shots': [{}, shot] + [{} for _ in range(8)], 'enemy_shots': []}))
    palette = harness.read_palette_file(game.path('quasmoor.pal'))
    game.write('dump.scr', harness.bmp_bytes(320, 240, bytes(320 * 240), palette.components))


STORY_WHITE = harness.shown(63) * 0x10101
STORY_SHADOW = harness.shown(23) * 0x10101


def story_on_black(screen):
    """The victory story in white over its grey shadow on black, once faded in."""
    white = 0
    for y, row in enumerate(screen.rows):
        for v in row:
            if v == screens.BLACK:
                continue
            if v not in (STORY_WHITE, STORY_SHADOW) or not 50 <= y < 196:
                return False
            white += v == STORY_WHITE
    return white > 500
