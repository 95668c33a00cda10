// The spectrum of a run's kept series through another window, computed without running again.
#pragma once

#include <memory>

#include "ViewData.h"
#include "WindowFunction.h"

// A copy of data's description (input, column, fs, N, samples) with the spectrum of its
// series (the mean of its samples removed, then the window, zeros after the samples) and the
// amplitude's divisor; no series of its own. Null when data has no series or no memory.
std::shared_ptr<const CViewData> SpectrumThroughWindow(const CViewData& data,
                                                       const CWindowChoice& window);
