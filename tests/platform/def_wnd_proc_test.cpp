// The default window procedure: what each control class answers to the messages no map handles.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Dc.h"
#include "TestUtil.h"

namespace {
class CClickDlg : public CDialog {
public:
    CClickDlg() : CDialog(102) {}
    std::vector<int> clicked;
    void OnExecute() { clicked.push_back(1013); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClickDlg, CDialog)
ON_BN_CLICKED(1013, OnExecute)
END_MESSAGE_MAP()

std::string TextOf(CWnd* w, int bufferSize) {
    // At least one byte is allocated, so data() is usable even for size 0. The X filling makes
    // bytes that were counted but not written visible in the result.
    std::vector<char> buffer(static_cast<size_t>(std::max(bufferSize, 1)), 'X');
    // The size passed includes the terminating zero, while the answer counts the copied bytes
    // without it. That answer is used as the string's length below.
    const LRESULT n = w->SendMessage(WM_GETTEXT, static_cast<WPARAM>(bufferSize),
                                     reinterpret_cast<LPARAM>(buffer.data()));
    return bufferSize > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

// What the widget of a control shows of its text.
QString ShownText(QWidget* w) {
    // These four widget classes do not derive from one another, so the order of the tests does not
    // matter. Whatever matches none of them, such as the dialog, shows its text as the window
    // title.
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return w->windowTitle();
}
} // namespace

TEST(DefWndProc, EachClassKeepsItsTextAndShowsItAsWindowsDoes) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    // A doubled ampersand stands for one literal ampersand, and a single one marks the next letter
    // as the mnemonic. Taking the markers out of these 6 bytes leaves A&Bx.
    const char* const text = "A&&B&x";
    struct Case {
        int id; // 0: the dialog itself
        QString shown;
    } const cases[] = {
        {1013, "A&&B&x"}, // push button: the mnemonic is the button's
        {1002, "A&&B&x"}, // checkbox
        {1043, "A&&B&x"}, // group box
        {1012, "A&&B&x"}, // edit: the text as typed
        {1014, "A&Bx"},   // static: markers taken out
        {0, "A&&B&x"},    // the dialog's title
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CWnd* w = c.id ? dlg.GetDlgItem(c.id) : &dlg;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), TRUE);
        EXPECT_EQ(ShownText(WidgetOf(w)), c.shown);
        // Length and text are those that were set, markers included. For the static this means 6
        // bytes although its label shows 4 characters, so the original text must be kept apart
        // from the shown one.
        EXPECT_EQ(w->SendMessage(WM_GETTEXTLENGTH), static_cast<LRESULT>(std::strlen(text)));
        EXPECT_EQ(TextOf(w, 64), text);
    }
}

TEST(DefWndProc, TextIntoAShortBufferEndsAtAWholeCharacter) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    CWnd* edit = dlg.GetDlgItem(1012);
    edit->SetWindowText("振幅A"); // 3 + 3 + 1 bytes
    // One byte of each size goes to the terminator. Size 8 holds all 7 bytes and size 7 leaves 6,
    // enough for two characters. Size 6 leaves 5, which would cut the second character in half, so
    // just the first is copied. Size 3 leaves 2 bytes, too few for even one.
    struct Case {
        int size;
        std::string text;
    } const cases[] = {{64, "振幅A"}, {8, "振幅A"}, {7, "振幅"}, {6, "振"},
                       {4, "振"},     {3, ""},      {1, ""},     {0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(TextOf(edit, c.size), c.text);
    }
}

TEST(DefWndProc, EditSelectionLimitAndReadOnly) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    CEdit control;
    // Attaches the CEdit object to the existing control, so that its methods reach the edit made
    // from the template.
    ASSERT_TRUE(control.SubclassDlgItem(1012, &dlg));
    CEdit* edit = &control;
    auto* e = static_cast<QLineEdit*>(WidgetOf(edit));
    edit->SetWindowText("abcdef");
    // An end of -1 selects up to the end of the text, an end beyond the text is cut to its length,
    // and a start of -1 removes the selection.
    struct Case {
        int start, end;
        QString selected;
    } const cases[] = {{1, 3, "bc"}, {2, -1, "cdef"}, {4, 99, "ef"}, {0, 6, "abcdef"}, {-1, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        edit->SetSel(c.start, c.end);
        EXPECT_EQ(e->selectedText(), c.selected);
    }
    EXPECT_EQ(edit->SetReadOnly(TRUE), TRUE);
    EXPECT_TRUE(e->isReadOnly());
    edit->SendMessage(WM_CHAR, 'x'); // a read-only edit takes no typed character
    EXPECT_EQ(e->text(), QStringLiteral("abcdef"));
    edit->SetReadOnly(FALSE);
    EXPECT_FALSE(e->isReadOnly());
    edit->LimitText(4); // the text beyond the limit goes
    EXPECT_EQ(e->maxLength(), 4);
    EXPECT_EQ(e->text(), QStringLiteral("abcd"));
    // A limit of 0 does not forbid input: it restores the default limit of 32767 characters.
    edit->LimitText(0);
    EXPECT_EQ(e->maxLength(), 32767);
}

TEST(DefWndProc, ButtonStateStyleAndClick) {
    CClickDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    CButton checkControl, pushControl;
    ASSERT_TRUE(checkControl.SubclassDlgItem(1002, &dlg));
    ASSERT_TRUE(pushControl.SubclassDlgItem(1013, &dlg));
    CButton* check = &checkControl;
    CButton* push = &pushControl;
    // GetState combines several flags in one number, so the check state has to be masked out.
    EXPECT_EQ(check->GetState() & BST_CHECKED, 0u);
    check->SetCheck(BST_CHECKED);
    EXPECT_EQ(check->GetState() & BST_CHECKED, static_cast<UINT>(BST_CHECKED));
    push->SetCheck(BST_CHECKED); // a push button has no check
    EXPECT_EQ(push->GetCheck(), 0);
    // SetState changes the pressed look without clicking: the button is down, yet clicked gains no
    // entry, as the single entry after BM_CLICK shows.
    push->SetState(TRUE);
    EXPECT_EQ(push->GetState() & 4u, 4u);
    EXPECT_TRUE(static_cast<QAbstractButton*>(WidgetOf(push))->isDown());
    push->SetState(FALSE);
    EXPECT_EQ(push->GetState() & 4u, 0u);
    push->SetButtonStyle(BS_DEFPUSHBUTTON);
    // The mask separates the button type from the other style bits, which stay as they were or may
    // differ.
    EXPECT_EQ(push->GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_DEFPUSHBUTTON));
    // The click travels the normal way: the button notifies its parent, and the dialog's message
    // map calls OnExecute.
    push->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.clicked, std::vector<int>{1013});
    push->EnableWindow(FALSE);
    push->SendMessage(BM_CLICK); // a disabled button is not clicked
    EXPECT_EQ(dlg.clicked.size(), 1u);
}

TEST(DefWndProc, ProgressRangesAnswerTheOldRangeAndBoundThePosition) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    CWnd* bar = dlg.GetDlgItem(1044);
    auto* p = static_cast<QProgressBar*>(WidgetOf(bar));
    // The answer is the range that was in force before, packed with the minimum in the low word
    // and the maximum in the high word. A new bar starts with 0 to 100.
    EXPECT_EQ(bar->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(10, 20)), MAKELPARAM(0, 100));
    EXPECT_EQ(p->minimum(), 10);
    EXPECT_EQ(p->maximum(), 20);
    struct Case {
        int asked, kept;
    } const cases[] = {{5, 10}, {15, 15}, {25, 20}};
    // Positions outside 10 to 20 are moved to the nearer limit: 5 is kept as 10 and 25 as 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(c.asked));
        EXPECT_EQ(bar->SendMessage(PBM_GETPOS), c.kept);
        EXPECT_EQ(p->value(), c.kept);
    }
    // This message carries each limit in a parameter of its own, so -5 and 70000 arrive whole. A
    // 16-bit half of the packed form could not hold 70000.
    EXPECT_EQ(bar->SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(-5), 70000), MAKELPARAM(10, 20));
    EXPECT_EQ(p->minimum(), -5);
    EXPECT_EQ(p->maximum(), 70000);
}

TEST(DefWndProc, IconsFontsAndColourRequestsHaveTheirDefaults) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    // Two different icons are needed, so that the answers below can tell the old icon from the new
    // one.
    HICON big = LoadIcon(nullptr, 128u), small = LoadIcon(nullptr, 136u);
    // The message answers the icon it replaces, which is none the first time and the small one the
    // second time.
    EXPECT_EQ(dlg.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_EQ(dlg.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(big)),
              reinterpret_cast<LRESULT>(small));
    EXPECT_EQ(dlg.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(big));
    // The small and the big icon have separate places, so setting one leaves the other empty.
    EXPECT_EQ(dlg.SendMessage(WM_GETICON, ICON_BIG), 0);

    CStatic status;
    ASSERT_TRUE(status.SubclassDlgItem(1014, &dlg));
    status.SetIcon(big);
    EXPECT_FALSE(static_cast<QLabel*>(WidgetOf(&status))->pixmap().isNull());

    CFont font;
    // The size is given in tenths of a point, so 200 means 20 points.
    ASSERT_TRUE(font.CreatePointFont(200, "IPAPGothic"));
    CWnd* edit = dlg.GetDlgItem(1012);
    edit->SetFont(&font);
    EXPECT_EQ(WidgetOf(edit)->font().pointSize(), 20);
    ASSERT_NE(edit->GetFont(), nullptr);
    LOGFONTA lf{};
    edit->GetFont()->GetLogFont(&lf);
    LOGFONTA asked{};
    font.GetLogFont(&asked);
    // The font is also compared through GetFont, because the widget and the window's own record of
    // its font are two places that must agree.
    EXPECT_EQ(lf.lfHeight, asked.lfHeight);

    // The expected brushes are compared as handles, so a new brush of the same colour would not
    // do. Dialogs, statics, buttons and message boxes use the face colour, while edits and lists
    // use the window colour.
    const LRESULT face = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    const LRESULT window = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    const struct {
        UINT message;
        LRESULT brush;
    } requests[] = {{WM_CTLCOLORDLG, face},    {WM_CTLCOLORSTATIC, face},
                    {WM_CTLCOLORBTN, face},    {WM_CTLCOLORMSGBOX, face},
                    {WM_CTLCOLOREDIT, window}, {WM_CTLCOLORLISTBOX, window}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.message);
        // No device context or control is passed along, so the default answer may depend on the
        // message alone.
        EXPECT_EQ(dlg.SendMessage(r.message), r.brush);
    }
    // The answer 1 says that the background has been dealt with, so the caller need not erase it
    // again.
    EXPECT_EQ(dlg.SendMessage(WM_ERASEBKGND), 1);
}

// A plain static lets the mouse through to the dialog, as on Windows; SS_NOTIFY, in the
// template or added later, makes it take the pointer (and so show its tooltip).
TEST(DefWndProc, AStaticTakesTheMouseOnlyWithNotify) {
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    CWnd* status = dlg.GetDlgItem(1014);
    ASSERT_NE(status, nullptr);
    // Makes sure the template gives this text no SS_NOTIFY, or the first check below would say
    // nothing about plain statics.
    ASSERT_FALSE(status->GetStyle() & SS_NOTIFY);
    EXPECT_TRUE(WidgetOf(status)->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The first argument lists the bits to remove and the second those to add. The widget's mouse
    // attribute has to follow each change in both directions, not just the style it was created
    // with.
    status->ModifyStyle(0, SS_NOTIFY);
    EXPECT_FALSE(WidgetOf(status)->testAttribute(Qt::WA_TransparentForMouseEvents));
    status->ModifyStyle(SS_NOTIFY, 0);
    EXPECT_TRUE(WidgetOf(status)->testAttribute(Qt::WA_TransparentForMouseEvents));
}
