#!/usr/bin/env python3
"""The same job as a Quavio run with every column and both optional stages, written the way a
numpy user would write it: loadtxt, fft, savetxt."""
import sys

import numpy as np


def main():
    inp, column, fs, low, high, out_fft, out_ifft, out_ziko = sys.argv[1:9]
    column, fs, low, high = int(column), float(fs), float(low), float(high)

    x = np.loadtxt(inp)[:, column - 1]
    n = 1 << (len(x).bit_length() - 1)  # largest power of two not above the line count
    x = x[:n]
    mean = x.mean()
    spectrum = np.fft.fft(x - mean)

    k = np.arange(1, n // 2 + 1)
    hz = np.arange(n) * fs / n
    xk = spectrum[k]
    power = np.abs(xk) ** 2
    with np.errstate(divide="ignore", invalid="ignore"):
        phase = np.where(xk.real == 0, np.pi / 2, np.arctan(xk.imag / xk.real))
    table = np.column_stack([k, hz[k], power, np.sqrt(power), xk.real, xk.imag, power / n,
                             2 * np.sqrt(power) / n, 2 * xk.real / n, 2 * xk.imag / n, phase])
    np.savetxt(out_fft, table, fmt=["%18d"] + ["%18e"] * 10, delimiter="\t")

    cut = spectrum.copy()
    bins = np.arange(1, n // 2 + 1)
    outside = bins[(hz[bins] < low) | (hz[bins] > high)]
    cut[outside] = 0
    cut[(n - outside) % n] = 0
    series = np.fft.ifft(cut).real + mean
    i = np.arange(n)
    with np.errstate(divide="ignore", invalid="ignore"):
        np.savetxt(out_ifft, np.column_stack([i, i / fs, series]),
                   fmt=["%18d", "%18e", "%18e"], delimiter="\t")

    y = np.fft.ifft(np.abs(cut)).real
    j = np.arange(n // 2 + 1)
    with np.errstate(divide="ignore", invalid="ignore"):
        np.savetxt(out_ziko, np.column_stack([j, j / fs, y[j] / y[0]]),
                   fmt=["%18d", "%18e", "%18e"], delimiter="\t")


if __name__ == "__main__":
    main()
