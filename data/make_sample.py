#!/usr/bin/env python3
"""Writes data/sample.txt: 4096 lines of time (s) and a signal sampled at 1024 Hz.

The signal is 2 + 1.0 sin(2 pi 50 t) + 0.5 sin(2 pi 120 t) + 0.25 cos(2 pi 300 t): every tone lies
exactly on a bin (1024 Hz / 4096 samples = 0.25 Hz a bin), so the spectrum table shows
amplitudes 1.0, 0.5 and 0.25 at rows 200, 480 and 1200, and nothing elsewhere.
"""
import math
import os

FS = 1024.0
N = 4096
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.txt")
with open(path, "w", newline="\n") as f:
    for n in range(N):
        t = n / FS
        x = (2.0 + 1.0 * math.sin(2 * math.pi * 50 * t) + 0.5 * math.sin(2 * math.pi * 120 * t)
             + 0.25 * math.cos(2 * math.pi * 300 * t))
        f.write(f"{t:.6f} {x:.9f}\n")
