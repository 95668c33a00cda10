#!/usr/bin/env python3
"""Median time of numpy's forward FFT of a complex series of 2^e points, for each e given."""
import sys
import time

import numpy as np

for e in map(int, sys.argv[1:]):
    x = np.random.default_rng(1).standard_normal(1 << e) + 0j
    np.fft.fft(x)
    runs = []
    for _ in range(7 if e <= 20 else 3):
        t = time.perf_counter()
        np.fft.fft(x)
        runs.append(time.perf_counter() - t)
    print(e, sorted(runs)[len(runs) // 2])
