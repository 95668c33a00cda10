// PNG, SVG and CSV files of a page, drawn without a display.
#include "ViewExport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgGenerator>
#include <cerrno>
#include <cstring>

#include "OutputFile.h"
#include "PathClash.h"

// Turns a plot page into PNG, SVG or CSV bytes and writes them to a file. Pictures are first
// encoded in memory by EncodePlotPicture and CSV text comes from PlotCsv; both then go through
// WritePlotExport, which refuses the run's input file and hands the bytes to the output writer.
// Encoding and writing are separate so that a caller can draw on one thread and write on another.
// Failures come back as 0 with a reason that begins with the path.
QImage RenderPlotImage(const CPlotPage& page, const CPlotView& view, QSize size,
                       const std::vector<CPlotMarker>& markers, double scale) {
    // The negated test also catches NaN, so that it falls to 1.0 like scales below 1 or above 8.
    if (!(scale >= 1.0) || scale > 8.0)
        scale = 1.0;
    QImage image(size * scale, QImage::Format_RGB32);
    // Set before the painter is made, which then works in logical pixels: 800 x 400 at scale 2
    // fills 1600 x 800 pixels, though PaintPlot is given 800 x 400.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPlot(painter, QRect(QPoint(0, 0), size), page, view, markers);
    painter.end();
    return image;
}

namespace {
// Returns 0 so that a caller can report and leave in one statement; error may be null.
int Fail(QString* error, const QString& path, const QString& why) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return 0;
}
} // namespace

// The bytes of an export through the output writer: whole, or the previous file left; never
// over the run's input file.
int WritePlotExport(const std::string& input, const QString& path, const QByteArray& bytes,
                    QString* error, const std::atomic<int>* stop) {
    const std::string file = path.toStdString();
    // Tested before the writer touches the file; an empty input means there is none to protect.
    if (!input.empty() && FindPathClash(input, {file}).found)
        return Fail(error, path,
                    QStringLiteral("names the input file %1: its data would be lost")
                        .arg(QString::fromStdString(input)));
    COutputFile out;
    out.SetStopFlag(stop);
    if (!out.WriteWhole(file.c_str(), bytes.constData(), static_cast<std::size_t>(bytes.size())))
        return Fail(error, path,
                    out.WasStopped() ? QStringLiteral("stopped before the file was written")
                                     : QString::fromLocal8Bit(std::strerror(errno)));
    return 1;
}

namespace {
std::string InputOf(const CPlotPage& page) {
    return page.data ? page.data->strInput : std::string();
}
} // namespace

int EncodePlotPicture(const CPlotPage& page, const CPlotView& view, const QString& path, QSize size,
                      QByteArray* bytes, QString* error, const std::vector<CPlotMarker>& markers,
                      double scale) {
    // Only the part after the last dot counts, so "run.2.PNG" is a PNG. A refused extension leaves
    // bytes untouched.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("png") && ext != QLatin1String("svg"))
        return Fail(error, path, QStringLiteral("the extension must be .png or .svg"));
    // Drawn into memory: the file is written by the output writer.
    bytes->clear();
    QBuffer file(bytes);
    file.open(QIODevice::WriteOnly);
    if (ext == QLatin1String("png")) {
        if (!RenderPlotImage(page, view, size, markers, scale).save(&file, "PNG"))
            return Fail(error, path, QStringLiteral("cannot encode the picture"));
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // The view box equals the size, so PaintPlot's logical pixels are the drawing's units and
        // scale plays no part in an SVG.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(page.strTitle);
        QPainter painter;
        if (!painter.begin(&svg))
            return Fail(error, path, QStringLiteral("cannot draw the picture"));
        PaintPlot(painter, QRect(QPoint(0, 0), size), page, view, markers);
        // The generator completes the document when the painter ends, so this must come before the
        // buffer is closed.
        painter.end();
    }
    file.close();
    return 1;
}

int SavePlotPicture(const CPlotPage& page, const CPlotView& view, const QString& path, QSize size,
                    QString* error, const std::vector<CPlotMarker>& markers, double scale,
                    const std::atomic<int>* stop) {
    QByteArray bytes;
    if (!EncodePlotPicture(page, view, path, size, &bytes, error, markers, scale))
        return 0;
    return WritePlotExport(InputOf(page), path, bytes, error, stop);
}

int SavePlotCsv(const CPlotPage& page, const CPlotView& view, const QString& path, QString* error) {
    return WritePlotExport(InputOf(page), path, QByteArray::fromStdString(PlotCsv(page, view)),
                           error);
}

QString ProposedFileName(const CViewData& data, const QString& page, const QString& ext) {
    const QFileInfo input(QString::fromStdString(data.strInput));
    // completeBaseName drops only the last extension: "run.2.dat" gives "run.2".
    const QString base =
        input.completeBaseName().isEmpty() ? QStringLiteral("quavio") : input.completeBaseName();
    const QString dir =
        data.strInput.empty() || !input.dir().exists() ? QDir::currentPath() : input.absolutePath();
    // Column 3 of /data/run.dat with page "psd" and ext "png" gives /data/run_col3_psd.png, if
    // /data exists.
    return QDir(dir).filePath(QStringLiteral("%1_%2_%3.%4")
                                  .arg(base)
                                  .arg(QStringLiteral("col%1").arg(data.nColumn))
                                  .arg(page, ext));
}
