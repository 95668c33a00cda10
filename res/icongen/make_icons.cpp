// quavio-make-icons OUTDIR SIZE...: writes the program icon as OUTDIR/NxN/apps/quavio.png for
// each size and as OUTDIR/scalable/apps/quavio.svg, from the drawing the program itself shows.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>

#include "ProgramIconDrawing.h"

namespace {
bool MakeFolder(const QString& path) {
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so a
    // second run into the same OUTDIR works.
    if (QDir().mkpath(path))
        return true;
    std::fprintf(stderr, "quavio-make-icons: cannot make %s\n", qPrintable(path));
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // A core application is enough for painting on a QImage or QSvgGenerator; the shared drawing
    // must then use no text or QPixmap, which need a QGuiApplication.
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: quavio-make-icons OUTDIR SIZE...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // atoi gives 0 for text that does not start with a number, so the range check refuses it
        // too.
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "quavio-make-icons: bad size %s\n", argv[i]);
            return 2;
        }
        // The one arg(size) fills both %2 places: size 48 gives OUTDIR/48x48/apps.
        const QString dir = QString("%1/%2x%2/apps").arg(out).arg(size);
        if (!MakeFolder(dir))
            return 1;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves
        // the background bare.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is saved.
            QPainter p(&image);
            PaintProgramIcon(p, size);
        }
        if (!image.save(dir + "/quavio.png", "PNG")) {
            std::fprintf(stderr, "quavio-make-icons: cannot write %s/quavio.png\n",
                         qPrintable(dir));
            return 1;
        }
    }
    // The scalable icon: the same painter calls at the largest design size, as vectors.
    const QString svgDir = out + "/scalable/apps";
    if (!MakeFolder(svgDir))
        return 1;
    constexpr int kSvgSize = 256;
    QSvgGenerator svg;
    svg.setFileName(svgDir + "/quavio.svg");
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle("Quavio");
    svg.setDescription("The Quavio program icon");
    {
        QPainter p;
        // begin() opens the file, so an unwritable path is noticed here; the SVG text is written
        // when the painter ends with this block.
        if (!p.begin(&svg)) {
            std::fprintf(stderr, "quavio-make-icons: cannot write %s/quavio.svg\n",
                         qPrintable(svgDir));
            return 1;
        }
        PaintProgramIcon(p, kSvgSize);
    }
    return 0;
}
