// Mouse input: key flags, moving a window by its client area, mouse leave, owner drawing, IME.
#include <QPushButton>
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
// Sends Qt mouse and leave events to dialogs and checks what their handlers receive. The drag
// dialog records the flags of each move and, with the left button alone held, passes the drag on
// to the caption; the drag, flag and leave tests share it. The owner-drawn button changes its
// style when it is subclassed and counts its paints for the test to read after grabbing the
// widget. The last test closes the input method for one edit control.
class CDragDlg : public CDialog {
public:
    CDragDlg() : CDialog(102) {}
    std::vector<UINT> flags;
    int leaves = 0;
    void OnMouseMove(UINT nFlags, CPoint point) {
        flags.push_back(nFlags);
        // The exact comparison matters: left button with Shift is 1 | 4 = 5, which starts no drag.
        if (nFlags == MK_LBUTTON) {
            // The caption drag takes over the mouse, so the capture is given up first.
            ReleaseCapture();
            SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
        }
        CDialog::OnMouseMove(nFlags, point);
    }
    void OnMouseLeave() { ++leaves; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDragDlg, CDialog)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

class COwnerButton : public CButton {
public:
    int draws = 0;
    UINT lastId = 0;
    void PreSubclassWindow() override { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++draws;
        lastId = dis->CtlID;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(255, 0, 255));
    }
};
class COwnerDlg : public CDialog {
public:
    COwnerDlg() : CDialog(102) {}
    COwnerButton m_button;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1013, m_button); }
};
} // namespace

TEST(Input, DragOnTheClientAreaMovesTheWindow) {
    CDragDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* w = WidgetOf(&dlg);
    QWindow* win = w->windowHandle();
    const QPoint start = w->pos();
    const QPoint at(5, 5); // a free spot of the dialog
    const QPoint screenAt = w->mapToGlobal(at);
    // The mouse moves on the screen; the window's own coordinates follow the window.
    auto local = [&](QPoint d) { return w->mapFromGlobal(screenAt + d); };
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at);
    // This move only starts the drag. Counted from (10, 7), the next one to (30, 20) shifts the
    // window by (20, 13).
    QTest::mouseMove(win, local(QPoint(10, 7)));
    QTest::mouseMove(win, local(QPoint(30, 20)));
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, local(QPoint(30, 20)));
    Pump();
    // The drag starts at the first movement, as the caption drag does on Windows.
    EXPECT_EQ(w->pos() - start, QPoint(20, 13));
}

TEST(Input, MouseMoveCarriesKeyFlags) {
    CDragDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* w = WidgetOf(&dlg);
    const QPoint start = w->pos();
    const QPoint at(8, 8);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton,
                     Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(w, &move);
    ASSERT_EQ(dlg.flags.size(), 1u);
    EXPECT_EQ(dlg.flags[0], MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(w->pos(), start); // no drag with other keys held
}

TEST(Input, MouseLeaveAfterTrackMouseEvent) {
    CDragDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = dlg.m_hWnd;
    ASSERT_TRUE(TrackMouseEvent(&t));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(WidgetOf(&dlg), &leave);
    // The first leave used up the request, so this one must not be counted.
    QApplication::sendEvent(WidgetOf(&dlg), &leave);
    EXPECT_EQ(dlg.leaves, 1); // once per request, as on Windows
}

TEST(Input, OwnerDrawnButtonIsPaintedThroughDrawItem) {
    COwnerDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // The exchange attaches m_button to control 1013, which WidgetOf and the drawing below need.
    dlg.UpdateData(TRUE);
    QWidget* b = WidgetOf(&dlg.m_button);
    // Grabbing renders the widget at once, so DrawItem has run before the counters are read.
    const QImage picture = b->grab().toImage();
    EXPECT_GE(dlg.m_button.draws, 1);
    EXPECT_EQ(dlg.m_button.lastId, 1013u);
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(255, 0, 255));
}

TEST(Input, InputMethodCanBeClosedForAWindow) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    HWND edit = dlg.GetDlgItem(1015)->m_hWnd;
    HIMC imc = ImmGetContext(edit);
    ASSERT_NE(imc, nullptr);
    EXPECT_TRUE(ImmGetOpenStatus(imc));
    ImmSetOpenStatus(imc, FALSE);
    ImmReleaseContext(edit, imc);
    // The context is fetched anew: the closed state belongs to the window and outlasts the
    // released context.
    EXPECT_FALSE(ImmGetOpenStatus(ImmGetContext(edit)));
    EXPECT_FALSE(WidgetOf(edit)->testAttribute(Qt::WA_InputMethodEnabled));
}
