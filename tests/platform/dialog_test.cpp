// Dialogs: template geometry in dialog units, Japanese glyphs on the picture, the modal loop,
// modality, and the close request.
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QTimer>
#include <gtest/gtest.h>
#include <iterator>

#include "Resources.h"
#include "TestUtil.h"

namespace {
// The base units computed here from the substitute font itself, as Windows defines them.
SIZE ReferenceBaseUnits() {
    // The substitute of 9-point "ＭＳ Ｐゴシック": IPAPGothic at 11/12 of the size (a 12-pixel
    // line).
    QFont f(QStringLiteral("IPAPGothic"));
    // 9 points at 11/12 is 8.25 points, so the size has to be set as a fraction with
    // setPointSizeF.
    f.setPointSizeF(9 * 11.0 / 12.0);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The width is the average advance of the 52 letters, rounded to a whole pixel: dividing by 26
    // gives twice the average, and adding 1 before halving rounds it. A total advance of 312 gives
    // 12, then 13 / 2 = 6. The height is the full line of the font.
    return SIZE{(w / 26 + 1) / 2, fm.height()};
}
// Converts dialog units to pixels, rounding halves up for the non-negative values used here.
// Horizontal values take a div of 4 and vertical ones 8. With a base width of 6, 187 units give
// (1122 + 2) / 4 = 281.
int Scale(int v, int base, int div) {
    return (v * base + div / 2) / div;
}

// Dialog that records what reaches it and then hands system commands, OK and Cancel on to CDialog,
// so the counting leaves the normal closing behaviour in place for the tests to observe.
class CLogDlg : public CDialog {
public:
    explicit CLogDlg(UINT id = 102) : CDialog(id) {}
    std::vector<UINT> sysCommands;
    int cancels = 0, oks = 0, clicks = 0;
    // Not an override: it is reached through the ON_WM_SYSCOMMAND entry of the message map. The
    // command is logged before the base class acts on it, since that may end the dialog.
    void OnSysCommand(UINT nID, LPARAM lParam) {
        sysCommands.push_back(nID);
        CDialog::OnSysCommand(nID, lParam);
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
    void OnOK() override {
        ++oks;
        CDialog::OnOK();
    }
    void OnExecute() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
// OnCancel and OnOK need no entry here because they are virtual; the system command and the click
// on 1013 arrive only through this map.
BEGIN_MESSAGE_MAP(CLogDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_BN_CLICKED(1013, OnExecute)
END_MESSAGE_MAP()
} // namespace

TEST(DialogTemplate, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
    const SIZE base = ReferenceBaseUnits();
    // The library's base units are checked first because each expected pixel value below is
    // computed from the reference units; a difference here would also show up in the geometry
    // checks.
    const SIZE ours = AfxGetDialogBaseUnits("ＭＳ Ｐゴシック", 9);
    EXPECT_EQ(ours.cx, base.cx);
    EXPECT_EQ(ours.cy, base.cy);
    CLogDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* w = WidgetOf(&dlg);
    // Widths scale by a quarter of the base width and heights by an eighth of the base height.
    // With units of 6 by 12, 434 x 375 becomes 651 x 563 pixels.
    EXPECT_EQ(w->width(), Scale(434, base.cx, 4));
    EXPECT_EQ(w->height(), Scale(375, base.cy, 8));
    struct Row {
        int id, x, y, cx, cy;
    };
    // Position and size in dialog units for each control id. Each of the four values is scaled and
    // rounded by itself, so with units of 6 by 12 control 1012 lands at 23, 44 with a size of 281
    // x 23.
    const Row rows[] = {{1013, 260, 327, 73, 32}, {1012, 15, 29, 187, 15},
                        {1005, 244, 111, 50, 10}, {1014, 28, 329, 191, 8},
                        {1044, 27, 347, 191, 13}, {1043, 7, 136, 420, 82}};
    for (const Row& r : rows) {
        QWidget* c = WidgetOf(dlg.GetDlgItem(r.id));
        // A missing control has to end the test here, since the next check dereferences the
        // pointer.
        ASSERT_NE(c, nullptr) << r.id;
        EXPECT_EQ(c->geometry(), QRect(Scale(r.x, base.cx, 4), Scale(r.y, base.cy, 8),
                                       Scale(r.cx, base.cx, 4), Scale(r.cy, base.cy, 8)))
            << r.id;
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quavio"));
}

TEST(DialogTemplate, PictureShowsJapaneseGlyphs) {
    CLogDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* w = WidgetOf(&dlg);
    // QFontInfo reports the font that was really matched, not the one asked for, so a missing
    // IPAPGothic shows up here.
    EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAPGothic"));
    const QImage picture = w->grab().toImage();
    picture.save(QStringLiteral(QUAVIO_BINARY_DIR "/dialog102.png"));
    // QRawFont stands for one physical font, so supportsCharacter tells whether this very font has
    // the glyph and not whether a fallback font could supply it.
    const QRawFont raw = QRawFont::fromFont(w->font());
    for (int id : {1014, 1034, 1029, 1033}) {
        CString text;
        dlg.GetDlgItemText(id, text);
        // The text is split into whole code points, so a character that takes two UTF-16 units is
        // looked up once and not as two halves.
        for (char32_t c : AfxQ(text).toUcs4())
            EXPECT_TRUE(raw.supportsCharacter(c))
                << id << " U+" << std::hex << static_cast<unsigned>(c);
        // The control's area holds ink: dark pixels of the glyphs.
        const QRect r = WidgetOf(dlg.GetDlgItem(id))->geometry();
        // Counts pixels with a grey value below 100 inside the control. Having the glyphs in the
        // font does not prove that they were painted, so more than 20 dark pixels are required.
        // QRect's bottom and right are inclusive, hence the <= in both loops.
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
        EXPECT_GT(dark, 20) << id;
    }
}

TEST(DialogTemplate, OneLineTextsThatDoNotFitGrowToTheRight) {
    CLogDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    const SIZE base = AfxGetDialogBaseUnits("ＭＳ Ｐゴシック", 9);
    QWidget* dialog = WidgetOf(&dlg);
    bool sawLabel = false;
    // The label is found by its text among all labels of the dialog, not by a control id.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("サンプリングHz"))
            continue;
        // Without this flag the test would pass with no check made if no label carried the text.
        sawLabel = true;
        // Template: 247, 19, 44 x 8 dialog units; the substitute font needs more width.
        EXPECT_EQ(label->pos(), QPoint(Scale(247, base.cx, 4), Scale(19, base.cy, 8)));
        // Only the width may differ from the template: position and height stay at the scaled
        // values.
        EXPECT_EQ(label->height(), Scale(8, base.cy, 8));
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    }
    EXPECT_TRUE(sawLabel);
    // A checkbox near the right edge grows no further than the dialog.
    QWidget* box = WidgetOf(dlg.GetDlgItem(1011));
    // The size hint of a checkbox covers its indicator as well as its text, so it is the width
    // needed to show both. The cast relies on control 1011 being a QCheckBox.
    EXPECT_GE(box->width(), static_cast<QCheckBox*>(box)->sizeHint().width());
    EXPECT_LE(box->geometry().right(), dialog->width());
}

// A text too long for its box grows, but never over the control beside it or across the frame
// of its group box.
TEST(DialogTemplate, GrowingTextsStopAtTheirNeighbourAndTheirFrame) {
    // The label ends at 10 + 20 = 30 and the edit on the same line starts at 40, so it has 10
    // units to grow into. The checkbox ends at 85 with nothing beside it, and the group box ends
    // at 5 + 100 = 105, so there the frame is the limit.
    static const AfxDlgItem items[] = {
        {901, "BUTTON", "枠", BS_GROUPBOX, 5, 5, 100, 40},
        {902, "STATIC", "とても長いラベルのテキストです", SS_LEFT, 10, 15, 20, 8},
        {903, "EDIT", "", WS_BORDER | WS_TABSTOP, 40, 14, 30, 12},
        {904, "BUTTON", "長いチェックボックスのテキスト", BS_AUTOCHECKBOX, 75, 30, 10, 10},
    };
    static const AfxDlgTemplate tmpl[] = {{900, "narrow", "ＭＳ Ｐゴシック", 9,
                                           WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 160, 60,
                                           items, static_cast<int>(std::size(items))}};
    // Has to come before Create, which finds the template by its id.
    AfxRegisterDialogTemplates(tmpl, 1);
    CLogDlg dlg(900);
    ASSERT_TRUE(dlg.Create(900));
    const SIZE base = AfxGetDialogBaseUnits("ＭＳ Ｐゴシック", 9);
    const QRect group = WidgetOf(dlg.GetDlgItem(901))->geometry();
    const QRect label = WidgetOf(dlg.GetDlgItem(902))->geometry();
    const QRect edit = WidgetOf(dlg.GetDlgItem(903))->geometry();
    const QRect check = WidgetOf(dlg.GetDlgItem(904))->geometry();
    // Each text gets two checks: that it grew and where it stopped. The limit alone would also
    // hold for a text that kept its template width.
    EXPECT_GT(label.width(), Scale(20, base.cx, 4)) << "the label grew";
    EXPECT_LE(label.right(), edit.left() - 1) << "up to the edit beside it";
    EXPECT_GT(check.width(), Scale(10, base.cx, 4)) << "the checkbox grew";
    EXPECT_LE(check.right(), group.right() - 2) << "inside its group box's frame";
}

TEST(Dialog, DoModalRunsUntilEndDialog) {
    CLogDlg dlg;
    // DoModal blocks, so the call that ends it must be queued beforehand. The zero timer fires
    // once the modal loop handles events, when the dialog exists.
    QTimer::singleShot(0, [&] { dlg.EndDialog(42); });
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, CloseBoxIsTheCloseSystemCommandAndCancels) {
    CLogDlg dlg;
    // Closing the widget must travel the whole way: SC_CLOSE reaches OnSysCommand, CDialog turns
    // it into OnCancel, and DoModal returns IDCANCEL. The log and the counter check the steps in
    // between.
    QTimer::singleShot(0, [&] { WidgetOf(&dlg)->close(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.sysCommands, std::vector<UINT>{SC_CLOSE});
    EXPECT_EQ(dlg.cancels, 1);
}

TEST(Dialog, EscapeCancelsAndEnterIsOk) {
    CLogDlg dlg;
    // The key goes to a child control and not to the dialog itself, so the dialog has to pick up
    // Escape and Enter while a control receives the input.
    QTimer::singleShot(0, [&] { QTest::keyClick(WidgetOf(dlg.GetDlgItem(1012)), Qt::Key_Escape); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CLogDlg dlg2;
    QTimer::singleShot(0,
                       [&] { QTest::keyClick(WidgetOf(dlg2.GetDlgItem(1012)), Qt::Key_Return); });
    EXPECT_EQ(dlg2.DoModal(), IDOK);
    EXPECT_EQ(dlg2.oks, 1);
}

TEST(Dialog, ModalDialogBlocksInputToOtherWindows) {
    CLogDlg other;
    ASSERT_TRUE(other.Create(102));
    // Handles the pending events so that the first window is up before the modal dialog opens over
    // it.
    Pump();
    CLogDlg modal(100);
    // The click comes 50 ms into the modal loop, and the dialog ends only 20 ms later, which
    // leaves time for a wrongly delivered click to be counted while the dialog is still modal.
    QTimer::singleShot(50, [&] {
        ClickThroughWindow(WidgetOf(other.GetDlgItem(1013)));
        QTimer::singleShot(20, [&] { modal.EndDialog(IDOK); });
    });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(other.clicks, 0);
    // The same click counts once the modal dialog is gone, which shows that the zero above came
    // from modality and not from a click that misses the button.
    ClickThroughWindow(WidgetOf(other.GetDlgItem(1013)));
    EXPECT_EQ(other.clicks, 1);
}

TEST(Dialog, UnknownTemplateFails) {
    CDialog dlg(9999);
    // -1 tells a dialog that could not be created from one that ran and was ended with a command
    // id.
    EXPECT_EQ(dlg.DoModal(), -1);
}

namespace {
// Posts itself a message while it is being initialised, and notes when that message is handled.
// The handler also ends the dialog, so DoModal returning IDOK already shows that the message
// arrived.
class CPostInitDlg : public CDialog {
public:
    CPostInitDlg() : CDialog(102) {}
    bool visibleAtPostInit = false;
    int postInits = 0;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : LoadIcon(nullptr, 128u), TRUE);
        // PostMessage only queues the message; a direct send would run OnPostInit at once, before
        // the dialog is shown.
        PostMessage(WM_USER + 1000);
        return TRUE;
    }
    LRESULT OnPostInit(WPARAM, LPARAM) {
        ++postInits;
        // Visibility is read before EndDialog, which may hide the window.
        visibleAtPostInit = IsWindowVisible();
        EndDialog(IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPostInitDlg, CDialog)
ON_MESSAGE(WM_USER + 1000, OnPostInit)
END_MESSAGE_MAP()
} // namespace

TEST(Dialog, MessagePostedDuringInitialisationArrivesOnceTheDialogIsUp) {
    CPostInitDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.postInits, 1);
    EXPECT_TRUE(dlg.visibleAtPostInit);
}

TEST(Dialog, IconsOfTheResources) {
    HICON program = LoadIcon(nullptr, 128u);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(AfxGetIconSize(program).cx, 32);
    EXPECT_EQ(AfxGetIconSize(LoadIcon(nullptr, 136u)).cx, 32);
    EXPECT_EQ(LoadIcon(nullptr, 4711u), nullptr);
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    // SetIcon returns the icon that was set before, and a new dialog has none.
    EXPECT_EQ(dlg.SetIcon(program, TRUE), nullptr);
    EXPECT_EQ(dlg.GetIcon(TRUE), program);
    EXPECT_FALSE(WidgetOf(&dlg)->windowIcon().isNull());
}
