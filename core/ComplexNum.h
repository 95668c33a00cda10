// A complex number of two doubles, the element of every spectrum.
#pragma once

class CComplexNum {
public:
    double re; // real part
    double im; // imaginary part

    // Buffers create elements as zero bytes and never run constructors or destructors on
    // them, so an all-zero object reads as 0 + 0i. The destructor is trivial and not virtual:
    // an element is exactly its two doubles (16 bytes), with no table pointer to zero-fill.
    CComplexNum() : re(0.0), im(0.0) {}
    CComplexNum(double r, double i) : re(r), im(i) {}

    double Norm() const { return re * re + im * im; }
    double Abs() const;
    // Principal arctangent of im/re, with pi/2 when re is exactly 0 (not a four-quadrant angle).
    double Phase() const;

    CComplexNum operator/(double d) const { return CComplexNum(re / d, im / d); }
    CComplexNum operator/=(double d) {
        re /= d;
        im /= d;
        return *this;
    }
};

static_assert(sizeof(CComplexNum) == 2 * sizeof(double), "an element is its two doubles");
