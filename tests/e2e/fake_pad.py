"""A gamepad for the real game: tests/e2e/fake_pad.cpp, preloaded, makes the
game's /dev/input/js0 a named pipe in the game's folder, and the test writes
the kernel's joystick events into it.

The pad is a common one: axes 0 and 1 the left stick, 2 and 5 the triggers
(at -32767 when let go), 3 and 4 the right stick, 6 and 7 the d-pad; buttons
0 to 10, Back the seventh (6) and Start the eighth (7). Another pad may list
its buttons' kernel codes.
"""
import array
import fcntl
import os
import struct
import termios
import time

import harness

AXES, BUTTONS = 8, 11
BACK, START = 6, 7
FULL = 32767
TRIGGERS = (2, 5)
EVENT = struct.Struct('<IhBB')  # time in ms, value, type, number
BUTTON_EVENT, AXIS_EVENT, INITIAL = 0x01, 0x02, 0x80
UNPLUGGED = 0x40  # the stand-in's own: the pad pulled out
FIFO = 'pad.fifo'
# The kernel's codes of a pad's buttons (linux/input-event-codes.h).
BTN = {'A': 0x130, 'B': 0x131, 'X': 0x133, 'Y': 0x134, 'TL': 0x136, 'TR': 0x137,
       'TL2': 0x138, 'TR2': 0x139, 'SELECT': 0x13a, 'START': 0x13b, 'MODE': 0x13c}
# Long enough for the game to read the button in its next frame or two,
# short of the half second after which a held input repeats.
TAP_SECONDS = 0.12


def at_rest(number):
    """Where an axis rests: the middle, or the far end for a trigger."""
    return -FULL if number in TRIGGERS else 0


def preload_env(base=None):
    """The environment that gives a game the library's pad (its pipe is named
    apart); the sanitizer's runtime need not come first."""
    env = dict(os.environ if base is None else base)
    library = os.environ['QUASMOOR_FAKE_PAD_LIBRARY']
    env['LD_PRELOAD'] = ' '.join(filter(None, (library, env.get('LD_PRELOAD'))))
    asan = env.get('ASAN_OPTIONS')
    env['ASAN_OPTIONS'] = (asan + ':' if asan else '') + 'verify_asan_link_order=0'
    return env


class Input:
    """One input of the pad, given when called: what screens.menu_key and
    screens.press_until take in place of a key name."""

    def __init__(self, name, give):
        self.name, self.give = name, give

    def __call__(self):
        self.give()

    def __str__(self):
        return self.name


class Pad:
    """The pad of one game: made before the game starts, fed while it runs."""

    def __init__(self, game, buttons=None):
        """buttons: the kernel's codes of the pad's buttons, in order, for a
        pad other than the common one."""
        self.game = game
        self.buttons = buttons
        self.path = game.path(FIFO)
        os.mkfifo(self.path)
        # Opened for reading too, so that writes never wait for the game, and
        # what is written before it opens the pipe waits there for it.
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)
        self.began = time.monotonic()
        self.changed = {}  # (type, number) -> when the input last changed

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def env(self, base=None):
        env = preload_env(base)
        env['QUASMOOR_FAKE_PAD'] = self.path
        if self.buttons:
            env['QUASMOOR_FAKE_PAD_BUTTONS'] = ' '.join('%#x' % code for code in self.buttons)
        return env

    def start(self, env=None, args=()):
        """Starts the game with the pad at rest, as the kernel reports a pad's
        state to whoever opens it: every button up, every axis centred but the
        triggers, which rest at the far end."""
        self.write([(INITIAL | AXIS_EVENT, n, at_rest(n)) for n in range(AXES)] +
                   [(INITIAL | BUTTON_EVENT, n, 0)
                    for n in range(len(self.buttons) if self.buttons else BUTTONS)])
        return self.game.start(env=self.env(env), args=args)

    def write(self, events):
        """Writes (type, number, value) events in one piece: a pipe write below
        PIPE_BUF is never split, so the game reads only whole events. An input
        changed again keeps its last state a tap's time first: the game looks
        once a frame, and a change undone before it looks is never seen."""
        inputs = [(kind & ~INITIAL, number) for kind, number, _ in events]
        last = max((self.changed.get(i, -TAP_SECONDS) for i in inputs), default=-TAP_SECONDS)
        time.sleep(max(0.0, last + TAP_SECONDS - time.monotonic()))
        now = time.monotonic()
        self.changed.update((i, now) for i in inputs)
        stamp = int((now - self.began) * 1000) & 0xffffffff
        data = b''.join(EVENT.pack(stamp, value, kind, number) for kind, number, value in events)
        assert len(data) < 512, 'too many events at once'
        os.write(self.fd, data)

    def unplug(self):
        """Pulls the pad out: the game's next look at it fails as at a
        removed device's."""
        self.write([(UNPLUGGED, 0, 0)])

    def press(self, button):
        self.write([(BUTTON_EVENT, button, 1)])

    def release(self, button):
        self.write([(BUTTON_EVENT, button, 0)])

    def seen(self):
        """Waits until the game has read all that was written: the look at the
        pad that read a change has seen it. A change undone before the game
        looks is never seen, and on a busy machine a look can be late."""
        end = time.monotonic() + harness.DEADLINE
        waiting = array.array('i', [0])
        while True:
            fcntl.ioctl(self.fd, termios.FIONREAD, waiting)
            if waiting[0] == 0:
                return
            if time.monotonic() > end:
                self.game.fail('the game did not look at the pad')
            time.sleep(0.005)

    def tap(self, button):
        self.press(button)
        self.seen()
        self.release(button)

    def axis(self, number, value):
        self.write([(AXIS_EVENT, number, value)])

    def nudge(self, number, value):
        """Pushes an axis and lets it go back: one push."""
        self.axis(number, value)
        self.seen()
        self.axis(number, at_rest(number))

    def tapping(self, button):
        return Input('button %d' % button, lambda: self.tap(button))

    def nudging(self, number, value):
        return Input('axis %d at %d' % (number, value), lambda: self.nudge(number, value))

    def hold_until(self, button, look, what, timeout=harness.DEADLINE):
        """Holds a button down until look(screen) gives a value; releases it
        and returns that value."""
        self.press(button)
        try:
            return self.game.wait_for(look, what, timeout)
        finally:
            self.release(button)

    def tilt_until(self, number, value, look, what, timeout=harness.DEADLINE):
        """Holds an axis at a value until look(screen) gives a value; lets it
        go back and returns that value."""
        self.axis(number, value)
        try:
            return self.game.wait_for(look, what, timeout)
        finally:
            self.axis(number, at_rest(number))
