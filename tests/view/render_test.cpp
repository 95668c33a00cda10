// Pictures of the spectrum page drawn without a display, and the exported files read back
// by independent readers (ImageMagick's identify, Qt's SVG renderer, xmllint).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "../TestSupport.h"
#include "PlotPainter.h"
#include "ResultView.h"
#include "ViewExport.h"
#include "ViewTestUtil.h"

using namespace quavio::test;
namespace fs = std::filesystem;

namespace {
// A spectrum given by its amplitudes (2|X|/N) at bins 0 ... N/2, zero phase.
std::shared_ptr<CViewData> SpectrumOfAmplitudes(int n, double fs,
                                                const std::vector<std::pair<int, double>>& bins) {
    auto d = std::make_shared<CViewData>();
    d->strInput = "/data/known.txt";
    d->nColumn = 1;
    d->dHz = fs;
    d->nN = n;
    d->spectrum.assign(n / 2 + 1, CComplexNum());
    for (const auto& [k, a] : bins)
        d->spectrum[k] = CComplexNum(a * n / 2.0, 0.0);
    return d;
}

bool IsCurve(QRgb c) {
    return qRed(c) < 40 && qGreen(c) > 60 && qGreen(c) < 120 && qBlue(c) > 150;
}

// The topmost row of column x inside area where the curve's colour is.
int CurveTop(const QImage& img, const QRect& area, int x) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (IsCurve(img.pixel(x, y)))
            return y;
    return -1;
}

std::string RunCommand(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        if (::pclose(p) != 0)
            out += "<failed>";
    }
    return out;
}
} // namespace

TEST(Render, KnownSpectrumShowsItsPeaksAtTheirPixels) {
    const auto data = SpectrumOfAmplitudes(1024, 1024.0, {{100, 1.0}, {300, 0.5}, {400, 0.25}});
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    view.y0 = 0.0;
    view.y1 = 1.25; // a round scale: 1.0 at 4/5 of the height
    const QSize size(900, 500);
    const QImage img = RenderPlotImage(*page, view, size);
    const QRect area = PlotDataArea(QRect(QPoint(0, 0), size));
    const CAxisMap xm = PlotXMap(view, area), ym = PlotYMap(view, area, page->dDbFactor);
    for (const auto& [f, a] : {std::pair{100.0, 1.0}, {300.0, 0.5}, {400.0, 0.25}}) {
        const int x = static_cast<int>(std::floor(xm.ToPixel(f)));
        const int top = CurveTop(img, area, x);
        EXPECT_NEAR(top, ym.ToPixel(a), 1.5) << f << " Hz";
        // Nothing of the curve above the peak's value, even a pixel aside.
        EXPECT_EQ(CurveTop(img,
                           QRect(area.left(), area.top(), area.width(),
                                 static_cast<int>(ym.ToPixel(a)) - area.top() - 2),
                           x + 1),
                  -1);
    }
    // Between the peaks the curve lies on the zero line.
    const int between = static_cast<int>(xm.ToPixel(200.0));
    EXPECT_NEAR(CurveTop(img, area, between), ym.ToPixel(0.0), 1.5);
}

TEST(Render, OneBinSpikeOfAHugeSpectrumSeenAtFullZoomOut) {
    const int n = 1 << 22;
    const int spike = 1234567;
    auto data = SpectrumOfAmplitudes(n, 0.0, {{spike, 1.0}});
    for (int k = 1; k <= n / 2; ++k)
        if (k != spike)
            data->spectrum[k] = CComplexNum(1e-3 * n / 2.0 * (1 + k % 3), 0.0);
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    const CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    const QSize size(800, 400);
    const QImage img = RenderPlotImage(*page, view, size);
    const QRect area = PlotDataArea(QRect(QPoint(0, 0), size));
    const CAxisMap xm = PlotXMap(view, area), ym = PlotYMap(view, area, page->dDbFactor);
    const int x = static_cast<int>(std::floor(xm.ToPixel(spike)));
    EXPECT_NEAR(CurveTop(img, area, x), ym.ToPixel(1.0), 1.5);
    // The neighbouring columns stay down at the floor of small values.
    EXPECT_GT(CurveTop(img, area, x - 3), ym.ToPixel(0.01));
    EXPECT_GT(CurveTop(img, area, x + 3), ym.ToPixel(0.01));
}

TEST(Render, LogAxisOverZerosDrawsThemAtTheFloor) {
    // Every other bin exactly zero, the rest 1e-3 ... 1.
    const int n = 256;
    auto data = SpectrumOfAmplitudes(n, 256.0, {});
    for (int k = 1; k <= n / 2; k += 2)
        data->spectrum[k] = CComplexNum(std::pow(10.0, -3.0 + 3.0 * k / (n / 2)) * n / 2.0, 0.0);
    for (EAxisScale y : {EAxisScale::Log, EAxisScale::Db}) {
        const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
        const CPlotView view = HomeView(*page, EAxisScale::Log, y);
        for (double c : {view.x0, view.x1, view.y0, view.y1})
            ASSERT_TRUE(std::isfinite(c));
        const QSize size(600, 400);
        const QImage img = RenderPlotImage(*page, view, size);
        const QRect area = PlotDataArea(QRect(QPoint(0, 0), size));
        const CAxisMap xm = PlotXMap(view, area), ym = PlotYMap(view, area, page->dDbFactor);
        // The zero bin 10 is drawn down to the bottom edge of the data area.
        const int x = static_cast<int>(std::lround(xm.ToPixel(10 * 1.0)));
        int lowest = -1;
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            if (IsCurve(img.pixel(x, yy)))
                lowest = yy;
        EXPECT_GE(lowest, area.bottom() - 1);
        for (int k = 0; k <= n / 2; ++k) {
            const double v = page->curves[0]->pY[k];
            ASSERT_TRUE(std::isfinite(ym.ToPixel(v)));
            ASSERT_TRUE(std::isfinite(xm.ToPixel(k * 1.0)));
        }
        EXPECT_EQ(ym.ToPixel(0.0), area.top() + area.height());
    }
}

TEST(Export, PngAndSvgReadBackByIndependentReaders) {
    TempDir dir;
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    const struct {
        const char* file;
        ESpectrumY y;
        bool logX;
        EAxisScale scale;
    } cases[] = {{"plot.png", ESpectrumY::Amplitude, false, EAxisScale::Linear},
                 {"plot.PNG", ESpectrumY::Power, true, EAxisScale::Log},
                 {"plot.svg", ESpectrumY::Amplitude, false, EAxisScale::Db},
                 {"phase.svg", ESpectrumY::Phase, true, EAxisScale::Log}};
    for (const auto& c : cases) {
        const std::string path = (dir.path() / c.file).string();
        std::string error;
        ASSERT_EQ(RenderSpectrumFile(data, path, {c.y, c.logX, c.scale}, &error, 640, 360), 1)
            << error;
        if (std::string(c.file).find(".svg") != std::string::npos) {
            QSvgRenderer svg(QString::fromStdString(path));
            EXPECT_TRUE(svg.isValid()) << c.file;
            EXPECT_EQ(svg.viewBox(), QRect(0, 0, 640, 360));
            EXPECT_EQ(RunCommand("xmllint --noout '" + path + "' 2>&1"), "") << c.file;
        } else {
            EXPECT_EQ(RunCommand("identify -format '%m %w %h' '" + path + "'"), "PNG 640 360")
                << c.file;
        }
    }
    std::string error;
    EXPECT_EQ(RenderSpectrumFile(data, (dir.path() / "plot.jpg").string(), {}, &error), 0);
    EXPECT_NE(error.find("plot.jpg"), std::string::npos);
    EXPECT_EQ(RenderSpectrumFile(data, (dir.path() / "no" / "plot.png").string(), {}, &error), 0);
    EXPECT_NE(error.find("no/plot.png"), std::string::npos);
}

// A picture or CSV export that cannot be written whole leaves the previous file and says why,
// naming the file; one through a link to a device writes the device and keeps the link; one
// over the run's input file is refused.
TEST(Export, AFailedWriteLeavesThePreviousFileAndNamesIt) {
    TempDir dir;
    FullDisk disk(dir.path() / "disk");
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0,
                                  (dir.path() / "in.txt").string());
    WriteFile(dir.path() / "in.txt", "1\n2\n");
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    const CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    auto save = [&](const fs::path& path, QString* error) {
        const QString p = QString::fromStdString(path.string());
        return path.extension() == ".csv" ? SavePlotCsv(*page, view, p, error)
                                          : SavePlotPicture(*page, view, p, QSize(640, 360), error);
    };

    const std::string full = DeviceNode(dir.path(), "full");
    fs::create_symlink(full, dir.path() / "to-full.png");
    QString error;
    EXPECT_EQ(save(dir.path() / "to-full.png", &error), 0);
    EXPECT_EQ(error.toStdString(),
              (dir.path() / "to-full.png").string() + ": No space left on device");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "to-full.png"));
    EXPECT_EQ(fs::symlink_status(full).type(), fs::file_type::character);

    fs::create_symlink("in.txt", dir.path() / "to-input.svg");
    EXPECT_EQ(save(dir.path() / "to-input.svg", &error), 0);
    EXPECT_NE(error.toStdString().find("names the input file"), std::string::npos)
        << error.toStdString();
    EXPECT_EQ(ReadFile(dir.path() / "in.txt"), "1\n2\n");

    if (!disk.Mounted())
        GTEST_SKIP() << "a full disk needs root and a tmpfs mount";
    const char* const names[] = {"old.png", "old.svg", "old.csv"};
    for (const char* name : names)
        WriteFile(disk.path() / name, "old\n");
    disk.Fill();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path path = disk.path() / name;
        EXPECT_EQ(save(path, &error), 0);
        EXPECT_EQ(error.toStdString(), path.string() + ": No space left on device");
        EXPECT_EQ(ReadFile(path), "old\n");
    }
    EXPECT_EQ(ListFiles(disk.path()).size(), 4u) << "no temporary file is left";
}

TEST(Export, CsvRowsAreTheValuesInView) {
    TempDir dir;
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    view.x0 = 49.9;
    view.x1 = 50.6;
    const std::string path = (dir.path() / "view.csv").string();
    ASSERT_EQ(SavePlotCsv(*page, view, QString::fromStdString(path)), 1);
    std::istringstream in(ReadFile(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frequency_hz,amplitude");
    // Bins 200 (49.75 Hz would be 199) ... 202 (50.5 Hz), each x and y exact.
    int k = 200;
    while (std::getline(in, line)) {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &x, &y), 2) << line;
        EXPECT_EQ(x, k * 1024.0 / 4096.0);
        EXPECT_EQ(y, 2.0 * std::pow(data->spectrum[k].Norm(), 0.5) / 4096.0);
        ++k;
    }
    EXPECT_EQ(k, 203);
}

TEST(Export, SeriesCsvHasBothCurves) {
    auto data = MakeRunData({1.0, 2.0, 3.0, 4.0}, 2.0);
    data->reconstructed = {1.5, 2.5, 3.5, 4.5};
    const auto page = MakeSeriesPage(data);
    const CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    EXPECT_EQ(PlotCsv(*page, view),
              "time_s,input,reconstructed\n0,1,1.5\n0.5,2,2.5\n1,3,3.5\n1.5,4,4.5\n");
}

TEST(Render, BandCutLimitsDrawnAsLinesWhenTheInverseStageRan) {
    auto data = SpectrumOfAmplitudes(1024, 1024.0, {{100, 1.0}});
    const QSize size(900, 500);
    const QRect area = PlotDataArea(QRect(QPoint(0, 0), size));
    auto redAt = [&](const QImage& img, int x) {
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb c = img.pixel(x, y);
            red += qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60;
        }
        return red;
    };
    for (bool cut : {false, true}) {
        data->bBandCut = cut;
        data->dCutLow = 64.0;
        data->dCutHigh = 320.0;
        const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
        const CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
        const QImage img = RenderPlotImage(*page, view, size);
        const CAxisMap xm = PlotXMap(view, area);
        for (double f : {64.0, 320.0}) {
            const int x = static_cast<int>(xm.ToPixel(f));
            const int red = std::max(redAt(img, x), redAt(img, x - 1));
            if (cut)
                EXPECT_GT(red, area.height() / 3) << f; // dashed, over the whole height
            else
                EXPECT_EQ(red, 0) << f;
        }
    }
}

TEST(Render, TinyRunsDrawWithFiniteAxes) {
    for (int n : {1, 2, 4}) {
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = i % 2 ? 1.0 : -1.0;
        const auto data = MakeRunData(x, n == 2 ? 0.0 : 8.0);
        const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
        for (EAxisScale xs : {EAxisScale::Linear, EAxisScale::Log})
            for (EAxisScale ys : {EAxisScale::Linear, EAxisScale::Log, EAxisScale::Db}) {
                const CPlotView v = HomeView(*page, xs, ys);
                for (double c : {v.x0, v.x1, v.y0, v.y1})
                    EXPECT_TRUE(std::isfinite(c)) << n;
                EXPECT_LT(v.x0, v.x1);
                EXPECT_LT(v.y0, v.y1);
                EXPECT_FALSE(RenderPlotImage(*page, v, QSize(400, 300)).isNull());
            }
        const auto series = MakeSeriesPage(data);
        const CPlotView v = HomeView(*series, EAxisScale::Log, EAxisScale::Log);
        EXPECT_LT(v.x0, v.x1);
        EXPECT_FALSE(RenderPlotImage(*series, v, QSize(400, 300)).isNull());
    }
}

namespace {
// Every point of every element of an SVG drawn by QSvgGenerator, with the colour of its group;
// groups with another transform than the identity (the rotated axis title) left out.
struct CSvgPoint {
    double x, y;
    std::string fill;
    int element;
};
std::vector<CSvgPoint> SvgPoints(const std::string& svg, int* elements) {
    std::vector<CSvgPoint> out;
    std::string fill;
    bool identity = true;
    int n = 0;
    size_t pos = 0;
    while ((pos = svg.find('<', pos)) != std::string::npos) {
        const size_t end = svg.find('>', pos);
        const std::string tag = svg.substr(pos, end - pos);
        pos = end;
        auto attr = [&](const std::string& name) {
            const size_t a = tag.find(" " + name + "=\"");
            if (a == std::string::npos)
                return std::string();
            const size_t b = a + name.size() + 3;
            return tag.substr(b, tag.find('"', b) - b);
        };
        if (tag.rfind("<g ", 0) == 0) {
            // The colour of what the group draws: its fill, or its pen's for a line.
            fill = attr("fill") == "none" ? attr("stroke") : attr("fill");
            identity = attr("transform").empty() || attr("transform") == "matrix(1,0,0,1,0,0)";
            continue;
        }
        if (!identity)
            continue;
        std::string coords;
        if (tag.rfind("<path", 0) == 0)
            coords = attr("d");
        else if (tag.rfind("<polyline", 0) == 0 || tag.rfind("<polygon", 0) == 0)
            coords = attr("points");
        else if (tag.rfind("<text", 0) == 0 || tag.rfind("<rect", 0) == 0)
            coords = attr("x") + "," + attr("y");
        else
            continue;
        ++n;
        for (char& ch : coords)
            if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' ||
                  ch == 'e'))
                ch = ' ';
        std::istringstream s(coords);
        double x = 0, y = 0;
        while (s >> x >> y)
            out.push_back({x, y, fill, n});
    }
    *elements = n;
    return out;
}
} // namespace

// The SVG's geometry is cut at the plot frame itself, for the line of a zoomed view and the
// column bars of the whole one, and each curve is one path.
TEST(Export, SvgGeometryInsideThePlotFrameOnePathPerCurve) {
    TempDir dir;
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    const QSize size(640, 360);
    const QRect area = PlotDataArea(QRect(QPoint(0, 0), size));
    CPlotView zoomed = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    zoomed.x0 = 100.0;
    zoomed.x1 = 140.0; // 160 bins: a line; the 0.5 at 120 Hz far above the top
    zoomed.y0 = 0.1;
    zoomed.y1 = 0.3;
    const CPlotView views[] = {HomeView(*page, EAxisScale::Linear, EAxisScale::Linear), zoomed};
    for (const CPlotView& v : views) {
        const std::string path = (dir.path() / "clip.svg").string();
        ASSERT_EQ(SavePlotPicture(*page, v, QString::fromStdString(path), size), 1);
        std::ifstream in(path);
        const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        int elements = 0;
        std::set<int> curvePaths;
        for (const CSvgPoint& p : SvgPoints(svg, &elements)) {
            EXPECT_GE(p.x, 0.0);
            EXPECT_LE(p.x, size.width());
            EXPECT_GE(p.y, 0.0);
            EXPECT_LE(p.y, size.height());
            if (p.fill == "#005ab4") {
                curvePaths.insert(p.element);
                EXPECT_GE(p.x, area.left() - 1e-9);
                EXPECT_LE(p.x, area.left() + area.width() + 1e-9);
                EXPECT_GE(p.y, area.top() - 1e-9);
                EXPECT_LE(p.y, area.top() + area.height() + 1e-9);
            }
        }
        EXPECT_GT(elements, 20);
        EXPECT_LE(curvePaths.size(), 2u); // the curve, and its sample dots when far apart
        EXPECT_GE(curvePaths.size(), 1u);
    }
}

// A PNG at a device pixel ratio of 2 has twice the logical size in pixels.
TEST(Export, PngAtTheDevicePixelRatio) {
    TempDir dir;
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    const std::string path = (dir.path() / "hidpi.png").string();
    ASSERT_EQ(SavePlotPicture(*page, HomeView(*page, EAxisScale::Linear, EAxisScale::Linear),
                              QString::fromStdString(path), QSize(402, 270), nullptr, {}, 2.0),
              1);
    EXPECT_EQ(RunCommand("identify -format '%m %w %h' '" + path + "'"), "PNG 804 540");
}

// The dB axis's home view reaches 120 dB below the largest value, not 300.
TEST(Render, DbHomeViewSpansTheUsefulRange) {
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    for (ESpectrumY y : {ESpectrumY::Amplitude, ESpectrumY::Power}) {
        const auto page = MakeSpectrumPage(data, y);
        const CPlotView v = HomeView(*page, EAxisScale::Linear, EAxisScale::Db);
        const double top = AxisCoord(EAxisScale::Db, page->curves[0]->dMax, page->dDbFactor);
        EXPECT_NEAR(v.y0, top - 120.0, 1e-9) << SpectrumYName(y);
        const CPlotView l = HomeView(*page, EAxisScale::Linear, EAxisScale::Log);
        EXPECT_NEAR(l.y0, std::log10(page->curves[0]->dMax) - 120.0 / page->dDbFactor, 1e-9);
    }
}

// The phase of the bins that are only round-off is a gap; degrees on request, with the unit.
TEST(Render, PhaseLeavesRoundOffBinsOutAndHasAUnit) {
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    const auto rad = MakeSpectrumPage(data, ESpectrumY::Phase);
    const auto deg = MakeSpectrumPage(data, ESpectrumY::Phase, true);
    EXPECT_EQ(rad->strYLabel, QStringLiteral("位相 [rad]"));
    EXPECT_EQ(deg->strYLabel, QStringLiteral("位相 [°]"));
    size_t shown = 0;
    for (size_t k = 0; k < rad->curves[0]->nCount; ++k)
        if (!std::isnan(rad->curves[0]->pY[k])) {
            ++shown;
            EXPECT_NEAR(deg->curves[0]->pY[k], rad->curves[0]->pY[k] * 180.0 / M_PI, 1e-9);
        }
    EXPECT_EQ(shown, 3u); // the three tones
    EXPECT_NEAR(deg->curves[0]->Value(480), data->spectrum[480].Phase() * 180.0 / M_PI, 1e-12);
}

// The batch picture labels its peaks; the band-cut lines have a legend entry.
TEST(Render, PeakLabelsAndBandCutLegend) {
    TempDir dir;
    auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    data->bBandCut = true;
    data->dCutLow = 100.0;
    data->dCutHigh = 200.0;
    const std::string path = (dir.path() / "peaks.svg").string();
    CSpectrumOptions options;
    options.nPeaks = 3;
    ASSERT_EQ(RenderSpectrumFile(data, path, options, nullptr, 800, 500), 1);
    std::ifstream in(path);
    const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The generator writes a text in runs of one script: the legend's "帯域カット" as two.
    for (const char* label : {">50 Hz<", ">120 Hz<", ">300 Hz<", ">帯域</text>", ">カット</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
}

// At deep zoom the tick labels stay inside the picture and clear of the y axis title: the
// left labels shrink to fit between the title and the frame.
TEST(Render, TickLabelsAtDeepZoomStayInsideAndOffTheTitle) {
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    CPlotView v = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    v.x0 = 120.0000001;
    v.x1 = 120.0000009;
    v.y0 = 0.49999991;
    v.y1 = 0.49999999;
    const QSize size(640, 360);
    const QImage img = RenderPlotImage(*page, v, size);
    const QRect area = PlotDataArea(QRect(QPoint(0, 0), size));
    // Text pixels (dark) left of the frame: none in the outermost columns, and a clear column
    // between the rotated title (about x = 14) and the labels.
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    bool clearColumn = false;
    for (int x = 24; x < area.left() - 6 && !clearColumn; ++x) {
        bool any = false;
        for (int y = area.top(); y <= area.bottom(); ++y)
            any = any || dark(x, y);
        clearColumn = !any;
    }
    EXPECT_TRUE(clearColumn);
    for (int y = 0; y < size.height(); ++y) {
        EXPECT_FALSE(dark(0, y)) << y;
        EXPECT_FALSE(dark(size.width() - 1, y)) << y;
    }
}
