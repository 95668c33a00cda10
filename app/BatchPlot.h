// The batch program's picture of the spectrum page: drawn by the result view's own code in a
// module of its own, loaded only when a picture is asked for, so that other runs load no
// toolkit.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ViewData.h"

// What the module exports: the spectrum page of data written to path (PNG or SVG by its
// extension) with the y quantity, the x axis and the y axis of the view's options (their
// enum values), its peaks largest peaks marked and labelled; 1 on success, else 0 with the
// reason in error. A stop flag (may be null) that is set ends a wait for a FIFO's reader or
// for room in a pipe.
extern "C" int QuavioPlotSpectrum(const CViewData* data, const char* path, int y, int logX,
                                  int yScale, int peaks, const std::atomic<int>* stop, char* error,
                                  std::size_t errorSize);
using QuavioPlotSpectrumFn = decltype(&QuavioPlotSpectrum);
// The spectrum pages of count runs drawn over one another, each curve named in the legend by
// its entry of names (RenderOverlayFile); 1 on success, else 0 with the reason in error.
extern "C" int QuavioPlotOverlay(const CViewData* const* data, const char* const* names, int count,
                                 const char* path, int y, int logX, int yScale, int peaks,
                                 const std::atomic<int>* stop, char* error, std::size_t errorSize);
using QuavioPlotOverlayFn = decltype(&QuavioPlotOverlay);

// The spectrogram page of data's kept series (segment, overlap in percent, window as
// ParseWindow names it) written to path; 1, or 0 with the reason in error.
extern "C" int QuavioPlotSpectrogram(const CViewData* data, const char* path, int segment,
                                     double overlap, const char* window,
                                     const std::atomic<int>* stop, char* error,
                                     std::size_t errorSize);
using QuavioPlotSpectrogramFn = decltype(&QuavioPlotSpectrogram);

// Loads the module (beside the program, else in its installed library folder) and draws the
// picture; 1 on success, else 0 with the reason in error. stop as above.
int PlotSpectrum(const std::shared_ptr<const CViewData>& data, const std::string& path, int y,
                 bool logX, int yScale, int peaks, const std::atomic<int>* stop,
                 std::string& error);
// The same for the spectra of several runs over one another, in their order, each named in the
// legend by its entry of names.
// The spectrogram picture through the module, as QuavioPlotSpectrogram draws it.
int PlotSpectrogram(const std::shared_ptr<const CViewData>& data, const std::string& path,
                    int segment, double overlap, const std::string& window,
                    const std::atomic<int>* stop, std::string& error);
int PlotOverlay(const std::vector<std::shared_ptr<const CViewData>>& data,
                const std::vector<std::string>& names, const std::string& path, int y, bool logX,
                int yScale, int peaks, const std::atomic<int>* stop, std::string& error);
