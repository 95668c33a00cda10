// The colour dialog as it is seen: a picture of template 102 with the main dialog's colours.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

#include "BaseColorDialog.h"
#include "ToolkitTestUtil.h"
#include "WndImpl.h" // AfxBrushColor: a brush's colour as the layer's painting reads it

namespace {
constexpr COLORREF kBack = RGB(220, 230, 198);

class CColorDlg : public CBaseColorDialog {
public:
    explicit CColorDlg(COLORREF crText, UINT nTemplate = 102)
        : CBaseColorDialog(nTemplate, nullptr, kBack, crText, TRUE, FALSE) {}
    int themeCalls = 0;
    void InitTheme() override {
        ++themeCalls;
        CBaseColorDialog::InitTheme();
    }
};

QColor Q(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// What the screen shows of the dialog's client area.
QImage Picture(CWnd& dlg) {
    QWidget* w = WidgetOf(&dlg);
    w->show();
    Activate(w);
    w->repaint();
    Pump(50);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect client(w->mapToGlobal(QPoint(0, 0)), w->size());
    return screen->grabWindow(0)
        .toImage()
        .copy(client.translated(-screen->geometry().topLeft()))
        .convertToFormat(QImage::Format_RGB32);
}

// Dialog units of template 102 to pixels, computed here from the template font's metrics:
// base width the rounded average of the 52 letters, base height the font's height.
QRect DialogUnits(int x, int y, int cx, int cy) {
    // The substitute of 9-point "ＭＳ Ｐゴシック": IPAPGothic at 11/12 of the size (a 12-pixel
    // line).
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSizeF(9 * 11.0 / 12.0);
    const QFontMetrics fm(font);
    const int sum = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int bx = (sum / 26 + 1) / 2, by = fm.height();
    auto mul = [](int v, int base, int div) {
        return static_cast<int>(std::lround(static_cast<double>(v) * base / div));
    };
    return QRect(mul(x, bx, 4), mul(y, by, 8), mul(cx, bx, 4), mul(cy, by, 8));
}

// Darkness of the text over the background: how far each pixel is from the background.
double Ink(const QImage& img, QColor back) {
    double ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            ink += std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                   std::abs(c.blue() - back.blue());
        }
    return ink;
}

QImage Render(const QString& text, const QFont& font, QSize size, QColor back, QColor fore) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(back);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(fore);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, text);
    return img;
}
} // namespace

TEST(BaseColorDialog, BackgroundAtFreeSpotsAndAroundTheControls) {
    CColorDlg dlg(GetSysColor(COLOR_BTNTEXT));
    ASSERT_TRUE(dlg.Create(102));
    const QImage pic = Picture(dlg);
    ASSERT_FALSE(pic.isNull());
    // Spots that no control covers: the margins and the gap between two group boxes.
    for (QPoint du : {QPoint(2, 2), QPoint(430, 200), QPoint(200, 53), QPoint(3, 372)}) {
        const QRect px = DialogUnits(du.x(), du.y(), 0, 0);
        EXPECT_EQ(pic.pixelColor(px.topLeft()), Q(kBack)) << du.x() << "," << du.y();
    }
    // The system's dialog face shows nowhere in the client area's margins.
    EXPECT_NE(Q(GetSysColor(COLOR_BTNFACE)), Q(kBack));
}

TEST(BaseColorDialog, GroupBoxesShowTheBackgroundInsideAndNestedBoxesStayVisible) {
    CColorDlg dlg(GetSysColor(COLOR_BTNTEXT));
    ASSERT_TRUE(dlg.Create(102));
    const QImage pic = Picture(dlg);
    // Free spots inside the input group (7, 7, 420, 44) and inside the FFT group's nested
    // "出力項目" box (237, 64, 184, 62): the dialog's own background, no shaded panel.
    for (QPoint du : {QPoint(100, 47), QPoint(236, 40), QPoint(380, 117)}) {
        const QRect px = DialogUnits(du.x(), du.y(), 0, 0);
        EXPECT_EQ(pic.pixelColor(px.topLeft()), Q(kBack)) << du.x() << "," << du.y();
    }
    // The nested box's frame and title are drawn over the outer box: its top line and its
    // title carry ink where the outer box has only background.
    const QRect nested = DialogUnits(237, 64, 184, 62);
    int ink = 0;
    for (int x = nested.left(); x < nested.left() + nested.width() / 3; ++x)
        for (int y = nested.top(); y < nested.top() + 12; ++y)
            ink += qGray(pic.pixel(x, y)) < 140;
    EXPECT_GT(ink, 20);
}

TEST(BaseColorDialog, StaticTextsInTheTextColourOverTheBackgroundInJapaneseGlyphs) {
    const COLORREF text = RGB(150, 0, 40); // a colour that nothing else has
    CColorDlg dlg(text);
    ASSERT_TRUE(dlg.Create(102));
    const QImage pic = Picture(dlg);
    const QString caption = QStringLiteral("インプットデータファイル");
    const QRect label = DialogUnits(11, 18, 71, 8);
    const QImage crop = pic.copy(label);

    int backPixels = 0, textPixels = 0;
    for (int y = 0; y < crop.height(); ++y)
        for (int x = 0; x < crop.width(); ++x) {
            const QColor c = crop.pixelColor(x, y);
            if (c == Q(kBack))
                ++backPixels;
            // Text pixels and their antialiased edges lean towards the text colour.
            if (c.red() < 200 && c.green() < 120)
                ++textPixels;
        }
    const int all = crop.width() * crop.height();
    EXPECT_GT(backPixels, all / 2);  // the label's own background is the dialog's
    EXPECT_GT(textPixels, all / 50); // and text is drawn on it
    EXPECT_EQ(pic.pixelColor(label.topLeft()), Q(kBack));

    // The glyphs are Japanese, not the boxes of a font without them: the label's font has
    // every character, and the label carries as much ink as the text rendered in that font,
    // unlike the same number of missing-glyph boxes.
    QWidget* w = WidgetOf(dlg.GetDlgItem(-1));
    ASSERT_NE(w, nullptr);
    const QFont font = w->font();
    const QFontMetrics fm(font);
    for (QChar ch : caption)
        EXPECT_TRUE(fm.inFont(ch)) << static_cast<int>(ch.unicode());
    EXPECT_TRUE(
        QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese))
        << QFontInfo(font).family().toStdString();
    const QImage real = Render(caption, font, label.size(), Q(kBack), Q(text));
    const QImage tofu =
        Render(QString(caption.size(), QChar(0xE000)), font, label.size(), Q(kBack), Q(text));
    const double inkLabel = Ink(crop, Q(kBack)), inkReal = Ink(real, Q(kBack)),
                 inkTofu = Ink(tofu, Q(kBack));
    EXPECT_NEAR(inkLabel / inkReal, 1.0, 0.2);
    EXPECT_GT(std::abs(inkTofu / inkReal - 1.0), 0.2);
}

TEST(BaseColorDialog, EditBoxesKeepTheSystemColours) {
    CColorDlg dlg(GetSysColor(COLOR_BTNTEXT));
    ASSERT_TRUE(dlg.Create(102));
    const QImage pic = Picture(dlg);
    // The surface of the group box that holds the three boxes, at a spot free of controls.
    const QColor surface = pic.pixelColor(DialogUnits(100, 47, 0, 0).topLeft());
    EXPECT_NE(surface, Q(GetSysColor(COLOR_WINDOW)));
    struct Box {
        int id, x, y, cx, cy;
    };
    for (const Box& b :
         {Box{1015, 251, 28, 42, 16}, Box{1024, 320, 28, 42, 16}, Box{1012, 15, 29, 187, 15}}) {
        const QRect r = DialogUnits(b.x, b.y, b.cx, b.cy);
        EXPECT_EQ(pic.pixelColor(r.center()), Q(GetSysColor(COLOR_WINDOW))) << b.id;
        // Just outside the box the surface around it shows again.
        EXPECT_EQ(pic.pixelColor(r.left() - 5, r.center().y()), surface) << b.id;
    }
}

TEST(BaseColorDialog, ControlsSitWhereTheirDialogUnitsSay) {
    CColorDlg dlg(GetSysColor(COLOR_BTNTEXT));
    ASSERT_TRUE(dlg.Create(102));
    struct Item {
        int id, x, y, cx, cy;
    };
    const Item items[] = {
        {1013, 260, 327, 73, 32}, {1035, 338, 327, 73, 32}, {1012, 15, 29, 187, 15},
        {1015, 251, 28, 42, 16},  {1024, 320, 28, 42, 16},  {1002, 244, 75, 41, 10},
        {1034, 242, 149, 44, 8},  {1014, 28, 329, 191, 8},  {1044, 27, 347, 191, 13},
    };
    for (const Item& i : items) {
        CRect r;
        dlg.GetDlgItem(i.id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        const QRect expected = DialogUnits(i.x, i.y, i.cx, i.cy);
        EXPECT_EQ(QRect(r.left, r.top, r.Width(), r.Height()), expected) << i.id;
    }
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(QSize(client.Width(), client.Height()), DialogUnits(0, 0, 434, 375).size());
}

TEST(BaseColorDialog, ColourRequestsByKind) {
    const COLORREF text = RGB(1, 2, 3);
    CColorDlg dlg(text);
    ASSERT_TRUE(dlg.Create(102));
    CClientDC dc(&dlg);
    struct Case {
        UINT message;
        bool back;
    };
    for (const Case& c :
         {Case{WM_CTLCOLORDLG, true}, Case{WM_CTLCOLORSTATIC, true}, Case{WM_CTLCOLOREDIT, false},
          Case{WM_CTLCOLORBTN, false}, Case{WM_CTLCOLORLISTBOX, false},
          Case{WM_CTLCOLORSCROLLBAR, false}, Case{WM_CTLCOLORMSGBOX, false}}) {
        dc.SetTextColor(RGB(9, 9, 9));
        dc.SetBkMode(OPAQUE);
        auto brush = reinterpret_cast<HBRUSH>(
            dlg.SendMessage(c.message, reinterpret_cast<WPARAM>(dc.m_hDC),
                            reinterpret_cast<LPARAM>(dlg.GetDlgItem(1034)->m_hWnd)));
        ASSERT_NE(brush, nullptr) << c.message;
        bool system = false;
        const COLORREF fill = AfxBrushColor(brush, &system);
        if (c.back) {
            EXPECT_EQ(fill, kBack) << c.message;
        } else {
            EXPECT_NE(fill, kBack) << c.message;
        }
        const bool staticText = c.message == WM_CTLCOLORSTATIC;
        EXPECT_EQ(dc.GetTextColor(), staticText ? text : RGB(9, 9, 9)) << c.message;
        EXPECT_EQ(dc.GetBkMode(), staticText ? TRANSPARENT : OPAQUE) << c.message;
    }
    // The edit box's default is the system's window colour.
    auto editBrush = reinterpret_cast<HBRUSH>(
        dlg.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), 0));
    bool system = false;
    EXPECT_EQ(AfxBrushColor(editBrush, &system), GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(system);
}

TEST(BaseColorDialog, NoThemedTextureAndTheBaseBehaviourStays) {
    CColorDlg dlg(RGB(0, 0, 0), 100);
    ASSERT_TRUE(dlg.Create(100));
    EXPECT_EQ(dlg.themeCalls, 1); // the initialisation asks once, and the colour dialog skips it
    // Enter and Esc still close nothing: the base's empty OnOK and OnCancel are inherited.
    QWidget* w = WidgetOf(&dlg);
    Activate(w);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Return);
    Pump();
    EXPECT_TRUE(dlg.m_hWnd && w->isVisible());
}
