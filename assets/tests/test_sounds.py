"""The six effects: WAV files Allegro's sample loader accepts, each of the length and
loudness the game's mix is balanced for, with headroom for the mix, and silent at
both ends so none clicks."""
import itertools
import struct
import unittest

from asset_files import read, read_wav, run_dir_from_args

RUN_DIR = None

# file -> (shortest, longest) in seconds
LENGTHS = {'whistle.wav': (0.1, 0.35), 'pop.wav': (0.15, 0.4), 'badshot.wav': (0.2, 0.45),
           'plunk.wav': (0.05, 0.2), 'death.wav': (0.7, 1.5), 'gameover.wav': (1.5, 2.5)}


def loudest_window(values, rate):
    """RMS of the loudest 50 ms."""
    window = rate // 20
    return max((sum(v * v for v in values[i:i + window]) / window) ** 0.5
               for i in range(0, max(1, len(values) - window // 2), rate // 200))


class SoundsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sounds = {name: read_wav(read(RUN_DIR, name)) for name in LENGTHS}

    def test_loadable_format(self):
        for name, (tag, channels, rate, bits, values) in self.sounds.items():
            self.assertEqual(tag, 1, name + ' is not plain PCM')
            self.assertIn(bits, (8, 16), name)
            self.assertEqual(channels, 1, name + ' is not mono')
            self.assertTrue(8000 <= rate <= 48000, '%s rate %d' % (name, rate))

    def test_headers_agree_with_the_samples(self):
        # What a stricter player than Allegro reads: the chunk sizes, the
        # bytes a second and a sample frame's size, all from the samples held.
        for name, (_, channels, rate, bits, values) in self.sounds.items():
            data = read(RUN_DIR, name)
            riff, fmt_size, byte_rate, frame = (struct.unpack('<I', data[4:8])[0],
                                                struct.unpack('<I', data[16:20])[0],
                                                struct.unpack('<I', data[28:32])[0],
                                                struct.unpack('<H', data[32:34])[0])
            self.assertEqual(riff, len(data) - 8, name)
            self.assertEqual(fmt_size, 16, name)
            self.assertEqual(frame, channels * bits // 8, name)
            self.assertEqual(byte_rate, rate * frame, name)
            self.assertEqual((data[36:40], struct.unpack('<I', data[40:44])[0]),
                             (b'data', len(values) * frame), name)

    def test_lengths_and_levels(self):
        for name, (_, _, rate, _, values) in self.sounds.items():
            seconds = len(values) / rate
            low, high = LENGTHS[name]
            self.assertTrue(low <= seconds <= high, '%s lasts %.2f s' % (name, seconds))
            peak = max(abs(v) for v in values)
            self.assertLessEqual(peak, 0.95, '%s peaks at %.2f and may clip' % (name, peak))
        # The mixer gives a voice panned to one side its whole level there and
        # adds the voices: any three effects at one edge stay below full scale.
        peaks = {name: max(abs(v) for v in values)
                 for name, (_, _, _, _, values) in self.sounds.items()}
        for three in itertools.combinations(peaks, 3):
            together = sum(peaks[name] for name in three)
            self.assertLess(together, 0.98, '%s peak together at %.2f' % (three, together))
        # Normalised to one loudness: the loudest 50 ms of each within 15% of the others.
        levels = {name: loudest_window(values, rate)
                  for name, (_, _, rate, _, values) in self.sounds.items()}
        low, high = min(levels.values()), max(levels.values())
        self.assertGreater(low, 0.15, 'too quiet: %s' % levels)
        self.assertLess(high / low, 1.15, 'loudness differs: %s' % levels)

    def test_fades_at_both_ends(self):
        for name, (_, _, rate, _, values) in self.sounds.items():
            for where, v in (('first', values[0]), ('last', values[-1])):
                self.assertLess(abs(v), 0.01, '%s %s sample %.3f clicks' % (name, where, v))
            # The level rises and falls gradually: quiet in the first half and last millisecond.
            for where, part in (('start', values[:rate // 2000]), ('end', values[-rate // 1000:])):
                loudest = max(abs(v) for v in part)
                self.assertLess(loudest, 0.25, '%s %s is abrupt (%.2f)' % (name, where, loudest))

    def test_pitches_stay_apart(self):
        # Zero crossings per second as a rough pitch: the player's whistle must sit well
        # above the aliens' buzz and the bunker's thud so overlapping effects stay readable.
        def crossings(name):
            _, _, rate, _, values = self.sounds[name]
            return sum((x < 0) != (y < 0) for x, y in zip(values, values[1:])) * rate / len(values)
        whistle = crossings('whistle.wav')
        for low in ('badshot.wav', 'plunk.wav'):
            self.assertGreater(whistle, 3 * crossings(low), 'whistle against ' + low)


if __name__ == '__main__':
    RUN_DIR = run_dir_from_args()
    unittest.main()
