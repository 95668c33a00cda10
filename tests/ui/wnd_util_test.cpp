// Window helpers: the input method switch-off, the theme call, drawing and measuring text.
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include "ToolkitTestUtil.h"
#include "WndUtil.h"

TEST(WndUtil, ImeOffClosesTheInputMethodOfAWindow) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    HWND edit = dlg.GetDlgItem(1015)->m_hWnd;
    HIMC imc = ImmGetContext(edit);
    ASSERT_NE(imc, nullptr);
    // Opened first, so that the closed state read further down can only come from ImeOff. The
    // context is released before the call and fetched anew after it, each fetch paired with its
    // own release.
    ImmSetOpenStatus(imc, TRUE);
    ImmReleaseContext(edit, imc);
    EXPECT_NE(ImeOff(edit), 0);
    imc = ImmGetContext(edit);
    EXPECT_FALSE(ImmGetOpenStatus(imc));
    ImmReleaseContext(edit, imc);
    // Closing a closed input method again changes nothing.
    EXPECT_NE(ImeOff(edit), 0);
}

// The stale handle is copied while the dialog still lives; by the time it is used, both the window
// and its CDialog object are gone.
TEST(WndUtil, ImeOffOfSomethingThatIsNoWindowGivesZero) {
    HWND stale = nullptr;
    {
        CDialog dlg(100);
        ASSERT_TRUE(dlg.Create(100));
        stale = dlg.m_hWnd;
        dlg.DestroyWindow();
    }
    EXPECT_EQ(ImeOff(nullptr), 0);
    EXPECT_EQ(ImeOff(stale), 0);
}

// Zero is the expected answer for a live window as well as for null, so a caller cannot tell the
// two apart by the result.
TEST(WndUtil, ThemedTextureIsSkippedSilently) {
    CDialog dlg(100);
    ASSERT_TRUE(dlg.Create(100));
    EXPECT_EQ(EnableDialogTexture(dlg.m_hWnd), 0);
    EXPECT_EQ(EnableDialogTexture(nullptr), 0);
}

TEST(WndUtil, FillAndDrawLeaveTheDeviceContextAsDescribed) {
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    CBitmap bitmap;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 120, 40));
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);

    FillRectColor(&dc, CRect(0, 0, 120, 40), RGB(10, 20, 30));
    // The fill leaves its colour behind as the background colour of the context; a caller that
    // needs the old one has to save it.
    EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(60, 20), RGB(10, 20, 30));

    CFont font;
    // Point fonts are given in tenths of a point: 120 is 12 points.
    ASSERT_TRUE(font.CreatePointFont(120, "ＭＳ Ｐゴシック"));
    // Colour and mode are set to values the drawing call has to change, which shows what it puts
    // back: the text colour is restored, the background mode stays TRANSPARENT.
    dc.SetTextColor(RGB(1, 1, 1));
    dc.SetBkMode(OPAQUE);
    CFont start;
    ASSERT_TRUE(start.CreatePointFont(100, "ＭＳ Ｐゴシック"));
    dc.SelectObject(&start);
    CFont* fontBefore = &start;
    DrawTextColor(&dc, "周波数", CRect(0, 0, 120, 40), RGB(250, 250, 0), DT_LEFT | DT_SINGLELINE,
                  &font);
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 1, 1));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    // The previous font is selected again: selecting another hands it back.
    CFont probe;
    ASSERT_TRUE(probe.CreatePointFont(90, "ＭＳ Ｐゴシック"));
    EXPECT_EQ(dc.SelectObject(&probe), fontBefore);
    dc.SelectObject(fontBefore);
    // The text was drawn in the colour, on the filled rectangle (transparently).
    int yellow = 0, back = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // Smoothed glyph edges mix the text colour with the fill, so only nearly full pixels
            // count: red passes 200 once the text covers about four fifths of the pixel.
            yellow += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 80;
            back += c == RGB(10, 20, 30);
        }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(back, 120 * 40 / 2);

    // Without a font the context's own font stays.
    DrawTextColor(&dc, "x", CRect(0, 0, 10, 10), RGB(0, 0, 0), DT_LEFT, nullptr);
    EXPECT_EQ(dc.SelectObject(&probe), fontBefore);
    dc.SelectObject(fontBefore);
    dc.SelectObject(oldBitmap);
}

// The label gets a 24-point font, yet its sizes must equal the 9-point metrics, and the dialog,
// whose font was not changed, must give the same width.
TEST(WndUtil, TextSizeIsMeasuredInTheDefaultGuiFontWhateverTheWindowsFont) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    CWnd* label = dlg.GetDlgItem(1034);
    CFont big;
    ASSERT_TRUE(big.CreatePointFont(240, "ＭＳ Ｐゴシック"));
    label->SetFont(&big);
    const QFontMetrics gui(AfxDialogFont("MS UI Gothic", 9));
    for (const char* text : {"", "Hz", "高周波数カット", "データファイル 1234567890"}) {
        const CSize size = GetTextSize(label, text);
        EXPECT_EQ(size.cx, gui.horizontalAdvance(QString::fromUtf8(text))) << text;
        // The height does not depend on the text: the empty string has width 0 and still a full
        // line's height.
        EXPECT_EQ(size.cy, gui.height()) << text;
        EXPECT_EQ(GetTextSize(&dlg, text).cx, size.cx) << text;
    }
}
