#!/usr/bin/python3
"""The work of eq_bench's BM_ComputeCurves done with SciPy: ten second-order sections (a
high-pass, eight peaking bands, a low-pass, the benchmark's bands) evaluated at 465 frequencies
with scipy.signal.sosfreqz, the cascade for the sum curve and the selected band alone, in dB,
and mapped to pixel rows. Prints the median time per evaluation in microseconds.

    /usr/bin/python3 bench/sosfreqz_compare.py    (Debian: apt-get install python3-scipy)
"""
import math
import statistics
import timeit

import numpy as np
from scipy import signal

RATE = 48000.0
BANDS = [("hp", 40, 0, 0.7), ("pk", 60, 3, 1), ("pk", 150, -4, 2), ("pk", 400, 5, 0.5),
         ("pk", 900, -6, 1.5), ("pk", 1860, 2.4, 3), ("pk", 3780, -8, 1), ("pk", 6000, 7, 4),
         ("pk", 9000, -3, 0.8), ("lp", 16000, 0, 0.7)]
SELECTED = 4
POINTS = 465  # every second column of the 930-pixel plot


def section(kind, f0, gain, q):
    """Audio EQ cookbook biquad, normalised to a0 = 1, as one row of an sos array."""
    w0 = 2 * math.pi * f0 / RATE
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    if kind == "pk":
        a = 10 ** (gain / 40)
        b, den = [1 + alpha * a, -2 * c, 1 - alpha * a], [1 + alpha / a, -2 * c, 1 - alpha / a]
    elif kind == "hp":
        b, den = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    else:
        b, den = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    return [v / den[0] for v in b] + [1.0] + [v / den[0] for v in den[1:]]


def main():
    sos = np.array([section(*b) for b in BANDS])
    selected = sos[SELECTED:SELECTED + 1]
    hz = np.geomspace(20, 20000, POINTS)
    w = 2 * np.pi * hz / RATE
    top, height, span = 10.0, 205.0, 20.0

    def curves():
        _, h = signal.sosfreqz(sos, worN=w)
        _, hs = signal.sosfreqz(selected, worN=w)
        rows = lambda db: (height / span * (10.0 - np.clip(db, -1e4, 1e4)) + top).astype(np.int32)
        return rows(20 * np.log10(np.abs(h))), rows(20 * np.log10(np.abs(hs)))

    timer = timeit.Timer(curves)
    number = 200
    runs = [timer.timeit(number) / number * 1e6 for _ in range(15)]
    print(f"sosfreqz, {len(BANDS)} sections + the selected one, {POINTS} points: "
          f"median {statistics.median(runs):.1f} us (numpy {np.__version__})")


if __name__ == "__main__":
    main()
