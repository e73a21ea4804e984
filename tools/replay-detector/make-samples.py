#!/usr/bin/env python3
"""Writes the sample recordings of the detector replay tool into samples/.

fall-motion.csv, fall-track.csv: a rider at about 6 m/s for 25 s, a short free fall and a 7.5 g
hit, a tumble, then the phone lies flat and still while the position says the rider stopped. The
detector should report one possible fall about 30 s after the phone came to rest.

ride-motion.csv, ride-track.csv: four minutes of ordinary riding around 8 m/s with the phone in a
handlebar mount, including a pothole (2.8 g), a kerb taken at speed (4.2 g, which registers an
impact that the next fixes dismiss because the rider rides on) and a 12 s stop at a light. Replayed
with a learned average of 8 m/s, ride recognition answers after three minutes; no fall is reported.

Motion is written at 10 Hz for the fall and 4 Hz for the ride rather than the phone's 50 Hz, to
keep the files small; the detector needs no more. The output depends on nothing but this file: running it again gives the same bytes.
Usage: tools/replay-detector/make-samples.py [output directory]
"""

import math
import pathlib
import random
import sys

FALL_RATE_HZ = 10
RIDE_RATE_HZ = 4
# A phone upright in a handlebar mount, tilted back a little: gravity in its own axes (unit length).
MOUNT = (0.0, -0.94, -math.sqrt(1 - 0.94 ** 2))
# The phone lying face up on the road.
FLAT = (0.0, 0.0, -1.0)


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def scaled(v, k):
    return tuple(c * k for c in v)


def accelerometer_line(t, a):
    return f"{t:.3f}, accelerometer, {a[0]:.4f}, {a[1]:.4f}, {a[2]:.4f}"


def device_motion_line(t, user, gravity):
    return (f"{t:.2f}, device-motion, {user[0]:.3f}, {user[1]:.3f}, {user[2]:.3f}, "
            f"{gravity[0]:.3f}, {gravity[1]:.3f}, {gravity[2]:.3f}")


def track_line(offset, lat, lon, accuracy, speed):
    return f"{offset:g}, {lat:.6f}, {lon:.6f}, {accuracy:g}, {speed:.2f}"


def moved(lat, lon, metres_north):
    return lat + metres_north / 111_320.0, lon


def fall(rng):
    motion = ["# uptime_s, kind, x, y, z  (raw accelerometer, g)"]
    start = 4_000.0  # the recording's own uptime; the replay moves it to its start
    impact = 25.0
    for i in range(int(70 * FALL_RATE_HZ) + 1):
        t = i / FALL_RATE_HZ
        if t < impact - 0.2:
            # Riding: small vibration around gravity, mostly within the calm band.
            a = tuple(g + rng.uniform(-0.04, 0.04) for g in MOUNT)
        elif t < impact:
            a = scaled(MOUNT, 0.2)  # thrown off: nearly weightless
        elif t < impact + 0.05:
            a = scaled(unit((0.6, -0.3, -0.75)), 7.5)  # the hit
        elif t < impact + 1.5:
            a = scaled(unit((rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1))), rng.uniform(0.5, 2.5))
        else:
            a = tuple(g + rng.uniform(-0.01, 0.01) for g in FLAT)  # lying still
        motion.append(accelerometer_line(start + t, a))

    track = ["# offset_s, latitude, longitude, accuracy_m, speed_mps"]
    lat, lon = 48.20820, 16.37380
    for second in range(71):
        if second <= impact:
            speed = 6.0 + rng.uniform(-0.4, 0.4)
        elif second == impact + 1:
            speed = 0.8
        else:
            speed = 0.0
        lat, lon = moved(lat, lon, speed)
        track.append(track_line(second, lat, lon, 5, speed))
    return motion, track


def ride(rng):
    motion = ["# uptime_s, kind, x, y, z, gravity_x, gravity_y, gravity_z  (device motion, g)"]
    start = 9_000.0
    duration = 240
    bumps = {60.0: 1.8, 100.0: 3.2}  # extra g along the phone's y axis: a pothole, a kerb
    for i in range(duration * RIDE_RATE_HZ + 1):
        t = i / RIDE_RATE_HZ
        stopped = 130 <= t < 142
        shake = 0.03 if stopped else 0.25
        user = tuple(rng.uniform(-shake, shake) for _ in range(3))
        if round(t, 1) in bumps:
            user = (user[0], -bumps[round(t, 1)], user[2])
        motion.append(device_motion_line(start + t, user, MOUNT))

    track = ["# offset_s, latitude, longitude, accuracy_m, speed_mps"]
    lat, lon = 48.18000, 16.35000
    for second in range(duration + 1):
        if second < 8:
            speed = second
        elif 126 <= second < 130:
            speed = max(0.0, 8 - 2 * (second - 126))
        elif 130 <= second < 142:
            speed = 0.0
        elif 142 <= second < 146:
            speed = 2 * (second - 141)
        else:
            speed = 8 + 1.5 * math.sin(second / 9) + rng.uniform(-0.3, 0.3)
        lat, lon = moved(lat, lon, speed)
        track.append(track_line(second, lat, lon, rng.choice((4, 5, 6, 8)), speed))
    return motion, track


def write(directory, name, lines):
    (directory / name).write_text("\n".join(lines) + "\n")


def main():
    directory = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "samples")
    directory.mkdir(parents=True, exist_ok=True)
    fall_motion, fall_track = fall(random.Random(11))
    ride_motion, ride_track = ride(random.Random(29))
    write(directory, "fall-motion.csv", fall_motion)
    write(directory, "fall-track.csv", fall_track)
    write(directory, "ride-motion.csv", ride_motion)
    write(directory, "ride-track.csv", ride_track)


if __name__ == "__main__":
    main()
