// PNG, SVG and CSV files of a page, drawn without a display.
#include "ViewExport.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

QImage RenderPlotImage(const CPlotPage& page, const CPlotView& view, QSize size,
                       const std::vector<CPlotMarker>& markers) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPlot(painter, QRect(QPoint(0, 0), size), page, view, markers);
    painter.end();
    return image;
}

namespace {
int Fail(QString* error, const QString& path, const QString& why) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return 0;
}
} // namespace

int SavePlotPicture(const CPlotPage& page, const CPlotView& view, const QString& path, QSize size,
                    QString* error, const std::vector<CPlotMarker>& markers) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("png") && ext != QLatin1String("svg"))
        return Fail(error, path, QStringLiteral("the extension must be .png or .svg"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, path, file.errorString());
    if (ext == QLatin1String("png")) {
        if (!RenderPlotImage(page, view, size, markers).save(&file, "PNG"))
            return Fail(error, path, file.errorString());
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(page.strTitle);
        QPainter painter;
        if (!painter.begin(&svg))
            return Fail(error, path, QStringLiteral("cannot draw the picture"));
        PaintPlot(painter, QRect(QPoint(0, 0), size), page, view, markers);
        painter.end();
    }
    if (!file.commit())
        return Fail(error, path, file.errorString());
    return 1;
}

int SavePlotCsv(const CPlotPage& page, const CPlotView& view, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, path, file.errorString());
    const std::string text = PlotCsv(page, view);
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        return Fail(error, path, file.errorString());
    return 1;
}
