#!/usr/bin/env python3
"""Writes the SOS countdown alarm, resources/sounds/quillmere-alarm.wav.

The alarm loops until the countdown ends, so one period is a complete phrase that starts and ends
in silence: high, low, high, low, then a short rest. The two tones are a major third apart, which
reads as urgent without the harshness of a square-wave siren, and carry a little second and third
harmonic so that a small phone speaker still sounds them loudly. Every note fades in and out over a
few milliseconds to keep the loop free of clicks.

The output depends on nothing but this file, so running it again gives the same bytes.
Usage: tools/make-alarm-sound.py [output path]
"""

import math
import pathlib
import struct
import sys
import wave

SAMPLE_RATE = 22050
HIGH_HZ = 988.0  # B5
LOW_HZ = 784.0  # G5
NOTE_SECONDS = 0.18
GAP_SECONDS = 0.04
REST_SECONDS = 0.24
FADE_SECONDS = 0.012
PEAK = 0.8  # of full scale; leaves headroom for the harmonics' overshoot after normalising
HARMONICS = ((1, 1.0), (2, 0.25), (3, 0.12))


def note(frequency):
    count = round(NOTE_SECONDS * SAMPLE_RATE)
    fade = round(FADE_SECONDS * SAMPLE_RATE)
    total = sum(weight for _, weight in HARMONICS)
    samples = []
    for i in range(count):
        t = i / SAMPLE_RATE
        value = sum(weight * math.sin(2 * math.pi * frequency * n * t) for n, weight in HARMONICS) / total
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(value * envelope)
    return samples


def silence(seconds):
    return [0.0] * round(seconds * SAMPLE_RATE)


def phrase():
    samples = []
    for frequency in (HIGH_HZ, LOW_HZ, HIGH_HZ, LOW_HZ):
        samples += note(frequency) + silence(GAP_SECONDS)
    return samples + silence(REST_SECONDS)


def write(path, samples):
    loudest = max(abs(s) for s in samples)
    scale = PEAK * 32767 / loudest
    frames = b"".join(struct.pack("<h", round(s * scale)) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(frames)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "sounds" / "quillmere-alarm.wav"
    path.parent.mkdir(parents=True, exist_ok=True)
    write(path, phrase())
    print(f"wrote {path} ({path.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
