// PNG, SVG and CSV files of a page, drawn without a display.
#include "ViewExport.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

QImage RenderPlotImage(const CPlotPage& page, const CPlotView& view, QSize size,
                       const std::vector<CPlotMarker>& markers, double scale) {
    if (!(scale >= 1.0) || scale > 8.0)
        scale = 1.0;
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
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
                    QString* error, const std::vector<CPlotMarker>& markers, double scale) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("png") && ext != QLatin1String("svg"))
        return Fail(error, path, QStringLiteral("the extension must be .png or .svg"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, path, file.errorString());
    if (ext == QLatin1String("png")) {
        if (!RenderPlotImage(page, view, size, markers, scale).save(&file, "PNG"))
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

QString ProposedFileName(const CViewData& data, const QString& page, const QString& ext) {
    const QFileInfo input(QString::fromStdString(data.strInput));
    const QString base =
        input.completeBaseName().isEmpty() ? QStringLiteral("quavio") : input.completeBaseName();
    const QString dir =
        data.strInput.empty() || !input.dir().exists() ? QDir::currentPath() : input.absolutePath();
    return QDir(dir).filePath(QStringLiteral("%1_%2_%3.%4")
                                  .arg(base)
                                  .arg(QStringLiteral("col%1").arg(data.nColumn))
                                  .arg(page, ext));
}
