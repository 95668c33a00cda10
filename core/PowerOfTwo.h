// The size rule of the transform: sizes are powers of two.
#pragma once

// Stores in exponent how often n / 2 can be halved before reaching 0 (floor(log2 n) for
// n >= 2, else 0) and returns whether n is 2 raised to that exponent.
bool IsPowerOfTwo(int n, int& exponent);

// 2 raised to exponent, by repeated doubling from 1 (1 for exponent <= 0).
int PowerOfTwo(int exponent);
