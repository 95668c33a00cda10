// The complex number's modulus and phase.
#include "ComplexNum.h"

#include <cmath>

double CComplexNum::Abs() const {
    return std::sqrt(Norm());
}

double CComplexNum::Phase() const {
    if (re == 0.0)
        return 2.0 * std::atan(1.0);
    return std::atan(im / re);
}
