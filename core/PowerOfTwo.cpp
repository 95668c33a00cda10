// The power-of-two size rule of the transform.
#include "PowerOfTwo.h"

bool IsPowerOfTwo(int n, int& exponent) {
    exponent = 0;
    for (int b = n / 2; b != 0; b /= 2)
        ++exponent;
    return n > 0 && n == PowerOfTwo(exponent); // INT_MIN is not 2^31
}

int PowerOfTwo(int exponent) {
    // Doubling in unsigned arithmetic: an exponent beyond an int's range wraps instead of
    // overflowing (31 gives INT_MIN, larger ones 0), so it never equals a positive size.
    unsigned int p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 2u;
    return static_cast<int>(p);
}
