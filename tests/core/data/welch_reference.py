#!/usr/bin/env python3
# Writes welch_reference.txt: scipy.signal.welch of the series welch_test.cpp makes, for each
# window both programs have. Run it again (python3-scipy) after changing the cases.
import math
import os
import numpy as np
from scipy import signal

# (seed, samples, cycles a sample, amplitude, offset, segment, overlap %, fs) as in the test.
CASES = [
    (1, 3000, 0.1037, 1.0, 0.3, 256, 50.0, 1000.0),
    (2, 2500, 0.25, 3.0, -2.0, 128, 25.0, 1.0),
    (3, 1000, 0.0371, 0.01, 5.0, 64, 75.0, 44100.0),
]
WINDOWS = [("rect", "boxcar"), ("hann", "hann"), ("hamming", "hamming"),
           ("blackman", "blackman"), ("blackmanharris", "blackmanharris"),
           ("flattop", "flattop"), ("kaiser:8.6", ("kaiser", 8.6))]


def series(seed, n, f, a, offset):
    s = seed
    x = np.empty(n)
    for i in range(n):
        s = (s * 1664525 + 1013904223) % 2**32
        x[i] = a * math.sin(2 * math.pi * f * i) + (s / 2**32 - 0.5) + offset
    return x


out = ["# case window bin density (scipy %s)" % __import__("scipy").__version__]
for c, (seed, n, f, a, offset, seg, pct, fs) in enumerate(CASES):
    x = series(seed, n, f, a, offset)
    for name, win in WINDOWS:
        _, p = signal.welch(x, fs, window=win, nperseg=seg, noverlap=int(seg * pct // 100),
                            detrend="constant", scaling="density")
        out += ["%d %s %d %.17g" % (c, name, k, v) for k, v in enumerate(p)]
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "welch_reference.txt")
with open(path, "w") as fh:
    fh.write("\n".join(out) + "\n")
