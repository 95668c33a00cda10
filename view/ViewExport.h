// Export of a plot: PNG or SVG picture, CSV of the visible samples. Needs a QGuiApplication
// (the offscreen platform will do); files are written whole or not at all.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "PlotPage.h"
#include "PlotPainter.h"
#include "ViewData.h"

// The page drawn on a white picture of the given size in logical pixels, with scale device
// pixels to each (the screen's device pixel ratio: the picture has size * scale pixels).
QImage RenderPlotImage(const CPlotPage& page, const CPlotView& view, QSize size,
                       const std::vector<CPlotMarker>& markers = {}, double scale = 1.0);
// PNG or SVG by the extension of path (case-insensitive); size in logical pixels, a PNG with
// scale pixels to each; 1 on success, else 0 with a reason naming the file in error. A stop
// flag that is set ends a wait for a FIFO's reader or for room in a pipe (0, the file not
// written whole).
int SavePlotPicture(const CPlotPage& page, const CPlotView& view, const QString& path, QSize size,
                    QString* error = nullptr, const std::vector<CPlotMarker>& markers = {},
                    double scale = 1.0, const std::atomic<int>* stop = nullptr);
// The picture of SavePlotPicture encoded into bytes without writing it; 1, or 0 with a reason.
int EncodePlotPicture(const CPlotPage& page, const CPlotView& view, const QString& path, QSize size,
                      QByteArray* bytes, QString* error = nullptr,
                      const std::vector<CPlotMarker>& markers = {}, double scale = 1.0);
// Bytes of an export written to path through the output writer, never over the run's input
// file (input, empty when none); safe on any thread. 1, or 0 with a reason as above.
int WritePlotExport(const std::string& input, const QString& path, const QByteArray& bytes,
                    QString* error = nullptr, const std::atomic<int>* stop = nullptr);
// The picture's file name proposed for data's page: "<input's base name>_<page>.<ext>" in the
// input's folder (the working folder when the input has none).
QString ProposedFileName(const CViewData& data, const QString& page, const QString& ext);
// PlotCsv of the view into path; 1 or 0 as above.
int SavePlotCsv(const CPlotPage& page, const CPlotView& view, const QString& path,
                QString* error = nullptr);
