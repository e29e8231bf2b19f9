"""The sound on the real binary: a device that cannot be had ends the start
with the library's message and a line on how to play without sound, unless
the sound is off; the volume scales what the game plays, and shots fired at
the edge of the field never reach full scale on the near channel."""
import array
import os
import tempfile
import unittest

import harness
import screens

# The capture's silence, and its full scale either way (unsigned 16-bit).
SILENCE = 32768
FULL_SCALE = (0, 65535)

# A sound device nothing can open, as on a machine without one.
NO_DEVICE = 'pcm.!default { type hw; card 9 }\nctl.!default { type hw; card 9 }\n'


def capture_samples():
    """(left, right) of what the game has played so far, or two empty lists."""
    path = os.environ['QUASMOOR_SOUND_CAPTURE']
    if not os.path.exists(path):
        return [], []
    with open(path, 'rb') as capture:
        data = capture.read()
    samples = array.array('H', data[:len(data) // 4 * 4])
    return samples[0::2], samples[1::2]


def peak(channel):
    return max((abs(v - SILENCE) for v in channel), default=0)


def whistle_peak(capture):
    """The peak of the first tenth of a second of sound: the shot's whistle."""
    left, right = capture
    start = next(i for i in range(len(left)) if left[i] != SILENCE or right[i] != SILENCE)
    return max(peak(left[start:start + 4410]), peak(right[start:start + 4410]))


def forget_capture():
    path = os.environ['QUASMOOR_SOUND_CAPTURE']
    if os.path.exists(path):
        os.remove(path)


def settings(volume):
    return {'quasmoor.cfg': b'[sound]\nvolume = %d\n' % volume}


class Sound(unittest.TestCase):
    def no_device_env(self):
        folder = tempfile.mkdtemp(prefix='quasmoor-no-sound.')
        path = os.path.join(folder, 'asound.conf')
        with open(path, 'w') as conf:
            conf.write(NO_DEVICE)
        return dict(os.environ, ALSA_CONFIG_PATH=path)

    def test_without_a_device_sound_asked_for_ends_with_status_1_and_off_plays(self):
        env = self.no_device_env()
        with harness.Game('no-device').start(env) as game:
            self.assertEqual(game.wait_exit(), 1, 'exit status')
            message = game.message()
            self.assertIsNotNone(message, 'no message box was shown')
            self.assertEqual(message.split('\n')[0], 'Error initialising sound system')
            hint = [line for line in game.output()[1].splitlines()
                    if line.startswith('quasmoor: to play without sound')]
            self.assertEqual(len(hint), 1, 'stderr: %r' % game.output()[1])
            self.assertIn('--no-sound', hint[0])
            self.assertIn('volume = 0', hint[0])
        for name, files, args in (('volume 0', settings(0), ()),
                                  ('--no-sound', settings(10), ('--no-sound',))):
            with self.subTest(case=name), harness.Game('no-device', files=files) as game:
                game.start(env, args)
                reader = screens.MenuReader(game)
                screens.new_game(game, reader, screens.Field(game))
                self.assertIsNone(game.message(), 'a message box')
                self.assertIsNone(game.process.poll(), 'the game ended')

    def play_a_shot(self, volume):
        """Starts a game at this volume, fires one shot and waits until it is
        gone; returns what the game played."""
        forget_capture()
        with harness.Game('volume', files=settings(volume)).start() as game:
            reader, field = screens.MenuReader(game), screens.Field(game)
            screens.new_game(game, reader, field)
            # Under a gap between the bunkers, so the whistle sounds alone at first.
            screen = game.wait_for(lambda s: field.playing(s) and s, 'play')
            free = field.free_columns(screen)
            gaps = [x for x in free if all(x + d in free for d in range(-14, 15))]
            screens.steer_to(game, field, gaps[len(gaps) // 2] - 12)
            screens.fire(game, field)
            game.wait_for(lambda s: field.shot_column(s) is None, 'the shot to end')
            if volume:
                game.wait_for(lambda s: peak(capture_samples()[0] + capture_samples()[1]) > 0,
                              'the sound of the shot')
            return capture_samples()

    def test_the_volume_scales_what_the_game_plays(self):
        off_left, off_right = self.play_a_shot(0)
        self.assertEqual(peak(off_left + off_right), 0, 'sound at Off')
        loud = whistle_peak(self.play_a_shot(10))
        half = whistle_peak(self.play_a_shot(5))
        # The same whistle: at 5 its voice plays at 45 of 255.
        self.assertGreater(half, 0, 'silent at 5')
        self.assertLess(half, loud // 2, 'at 5 %d, at 10 %d' % (half, loud))

    def test_five_shots_at_the_edge_never_reach_full_scale(self):
        forget_capture()
        with harness.Game('edge').start() as game:
            reader, field = screens.MenuReader(game), screens.Field(game)
            screens.new_game(game, reader, field)
            game.hold_until('Left', lambda s: (field.ship_left(s) or 99) <= 21,
                            'the ship at the left edge')
            for _ in range(5):
                screens.fire(game, field)
            game.wait_for(lambda s: field.shot_column(s) is None, 'the last shot to end')
            left, right = capture_samples()
            self.assertGreater(peak(left), 0, 'nothing played')
            self.assertGreater(peak(left), 2 * peak(right), 'the near channel is not the left')
            clipped = sum(1 for v in left if v in FULL_SCALE)
            self.assertEqual(clipped, 0, '%d samples of the near channel at full scale' % clipped)


if __name__ == '__main__':
    harness.main()
