// Drawing: memory device contexts, text and shapes, stretching, colour requests of dialogs.
#include <QImage>
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
constexpr COLORREF kBack = RGB(220, 230, 198);

class CColorDlg : public CDialog {
public:
    // The brush is a member created ahead of the window: OnCtlColor hands out its handle, which
    // must stay valid as long as the dialog can be painted.
    CColorDlg() : CDialog(102) { m_brBack.CreateSolidBrush(kBack); }
    CBrush m_brBack;
    std::vector<UINT> kinds;
    // Asks the base class first, which supplies the brush for the kinds not overridden here, and
    // logs the kind before any return so that no request is missed.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        kinds.push_back(nCtlColor);
        if (nCtlColor == CTLCOLOR_DLG)
            return m_brBack;
        if (nCtlColor == CTLCOLOR_STATIC) {
            pDC->SetTextColor(RGB(255, 0, 0));
            // Transparent text leaves the brush visible between the glyphs, where opaque text
            // would paint its own background colour.
            pDC->SetBkMode(TRANSPARENT);
            return m_brBack;
        }
        return hbr;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColorDlg, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

QColor C(COLORREF c) {
    // A COLORREF keeps red in its lowest byte, unlike a QRgb, so the parts are taken out one by
    // one.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

TEST(Dc, MemoryDcShapesAndText) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, 40, 30);
    // A memory device context draws into the bitmap selected into it, so this has to precede the
    // first drawing call.
    dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush brush(RGB(0, 255, 0));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // The right and bottom edges are exclusive: a rectangle to 15 has its last outline pixel at
    // 14, and pixel 15 stays white.
    dc.Rectangle(5, 5, 15, 15); // outline 5..14, inside filled
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(14, 14), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(15, 15), RGB(255, 255, 255));
    dc.MoveTo(20, 2);
    dc.LineTo(30, 2);
    EXPECT_EQ(dc.GetPixel(25, 2), RGB(0, 0, 255));
    // Glyph sizes depend on the installed fonts, so nothing more exact than a positive extent can
    // be asked for.
    const CSize extent = dc.GetTextExtent("あA");
    EXPECT_GT(extent.cx, 0);
    EXPECT_GT(extent.cy, 0);
}

TEST(Dc, StretchBltInColorOnColorModeCopiesNearestPixels) {
    CDC src, dst;
    src.CreateCompatibleDC(nullptr);
    dst.CreateCompatibleDC(nullptr);
    CBitmap a, b;
    a.CreateCompatibleBitmap(&src, 2, 2);
    b.CreateCompatibleBitmap(&dst, 4, 4);
    src.SelectObject(&a);
    dst.SelectObject(&b);
    src.SetPixel(0, 0, RGB(255, 0, 0));
    src.SetPixel(1, 0, RGB(0, 255, 0));
    src.SetPixel(0, 1, RGB(0, 0, 255));
    src.SetPixel(1, 1, RGB(255, 255, 255));
    // This mode repeats source pixels without blending. From 2 to 4 pixels, each becomes a 2 by 2
    // block: target column 3 takes source column 3 * 2 / 4 = 1.
    dst.SetStretchBltMode(COLORONCOLOR);
    ASSERT_TRUE(dst.StretchBlt(0, 0, 4, 4, &src, 0, 0, 2, 2, SRCCOPY));
    const COLORREF expected[4][4] = {
        {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
        {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
        {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255)}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(Dc, ColourRequestsPaintTheDialogAndItsStatics) {
    CColorDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* w = WidgetOf(&dlg);
    // Grabbing paints the dialog and its children, which raises the colour requests. It therefore
    // has to come before kinds is examined.
    const QImage picture = w->grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 2), C(kBack));
    // Inside the static 1014, off its glyphs: the background colour; its ink is red.
    const QRect r = WidgetOf(dlg.GetDlgItem(1014))->geometry();
    // The text is left-aligned, so the bottom right corner of the control is free of ink.
    EXPECT_EQ(picture.pixelColor(r.right() - 1, r.bottom() - 1), C(kBack));
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The limits allow for smoothed glyph edges. A pixel halfway between the background
            // (220, 230, 198) and pure red is about (237, 115, 99) and still counts, while the
            // bare background does not.
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_GT(red, 10);
    // An enabled edit keeps the system colours.
    const QRect e = WidgetOf(dlg.GetDlgItem(1012))->geometry();
    EXPECT_NE(picture.pixelColor(e.center()), C(kBack));
    // The edit did send its request, so its different colour comes from the brush of the base
    // class and not from a request that was left out.
    EXPECT_NE(std::find(dlg.kinds.begin(), dlg.kinds.end(), CTLCOLOR_EDIT), dlg.kinds.end());
}

TEST(Dc, EllipticRegionShapesTheWindow) {
    CDialog dlg(100);
    ASSERT_TRUE(dlg.Create(100));
    CRect rc;
    dlg.GetClientRect(&rc);
    // On Windows the region belongs to the window after this call, which is why the handle is not
    // deleted here.
    dlg.SetWindowRgn(CreateEllipticRgn(2, 0, rc.Width(), rc.Height()), TRUE);
    const QRegion mask = WidgetOf(&dlg)->mask();
    EXPECT_TRUE(mask.contains(QPoint(rc.Width() / 2, rc.Height() / 2)));
    // The ellipse touches its bounding box at the middle of each side only, so points near the
    // corners are cut off.
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_FALSE(mask.contains(QPoint(rc.Width() - 2, rc.Height() - 2)));
}

TEST(Dc, WindowDcShowsAtOnceAndTheScreenDcReadsTheScreen) {
    CWnd popup;
    ASSERT_TRUE(
        popup.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 20, 30, 60, 40, nullptr, nullptr));
    {
        // The block ends the device context before the window's picture is taken.
        CClientDC dc(&popup);
        dc.FillSolidRect(0, 0, 60, 40, RGB(10, 200, 30));
    }
    const QImage shown = WidgetOf(&popup)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(30, 20), QColor(10, 200, 30));
    // Lets pending events run, so the window system has the popup on screen before the screen is
    // read.
    Pump();
    CClientDC screen(nullptr);
    // The screen is addressed in its own coordinates: the popup's corner (20, 30) plus the point
    // (30, 20) inside it gives (50, 50).
    EXPECT_EQ(screen.GetPixel(20 + 30, 30 + 20), RGB(10, 200, 30));
    popup.DestroyWindow();
    EXPECT_EQ(popup.m_hWnd, nullptr);
}
