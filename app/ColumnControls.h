// The main dialog's checkbox of each table column: the one place where the run's columns
// meet the template's control numbers.
#pragma once

#include <iterator>

#include "FFTDlgIds.h"
#include "TableColumns.h"

inline constexpr int kColumnControls[] = {
    IDC_FFT_LINE,  IDC_FFT_HZ,        IDC_FFT_NORM,   IDC_FFT_SQRT,   IDC_FFT_RE,    IDC_FFT_IM,
    IDC_FFT_POWER, IDC_FFT_AMPLITUDE, IDC_FFT_AMP_RE, IDC_FFT_AMP_IM, IDC_FFT_PHASE, IDC_IFFT_LINE,
    IDC_IFFT_TIME, IDC_IFFT_X,        IDC_ZIKO_LINE,  IDC_ZIKO_LAG,   IDC_ZIKO_R};
static_assert(std::size(kColumnControls) == kColumnCount, "one checkbox per table column");

constexpr int ColumnControl(Column c) {
    return kColumnControls[ColumnIndex(c)];
}
