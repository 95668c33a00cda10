// The base dialog as a user meets it: window menu, right click, Alt+Space, dragging, closing,
// dropped files, tooltips, icons, and the text-setting operation.
#include <QDropEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

#include "BaseDialog.h"
#include "LangUtil.h"
#include "ToolkitTestUtil.h"

namespace {
// These four ids belong to template 102, so the tests that use them keep the default template and
// call Create(102). Template 100 serves the cases that need only a plain dialog.
constexpr int kRun = 1013;    // push button "実行(&C)"
constexpr int kFreq = 1015;   // edit box
constexpr int kStatus = 1014; // static text of the status line
constexpr int kCut = 1034;    // static text "高周波数カット"

// Drives CBaseDialog from outside: each overridden hook or command handler writes what it received
// into a public member, and a test compares that member after it has worked the window.
// SetSysClose and Tray open up base members that a test could not reach otherwise.
class CTestDlg : public CBaseDialog {
public:
    explicit CTestDlg(BOOL bSysMenu = TRUE, CWnd* pParent = nullptr, BOOL bChild = FALSE,
                      UINT nTemplate = 102)
        : CBaseDialog(nTemplate, pParent, bSysMenu, bChild) {}

    // Doubles as the marker of the data exchange. The exchange puts "1000" into the edit box when
    // the dialog starts, so a member that still holds "1000" after the box was edited shows that
    // nothing has been stored back yet.
    CString m_strFreq = "1000";
    std::vector<std::string> drops;
    std::vector<UINT> commands;
    int postInits = 0, closes = 0;

    // The class is also built from template 100, so the exchange looks for the edit box first;
    // DDX_Text relies on the control being there.
    void DoDataExchange(CDataExchange* pDX) override {
        if (GetDlgItem(kFreq))
            DDX_Text(pDX, kFreq, m_strFreq);
    }
    void OnDropFile(CString strPath) override { drops.push_back(strPath.str()); }
    // Only counts and does not call the base, so postInits equals the number of times the message
    // was delivered to this dialog.
    LRESULT OnPostInit(WPARAM, LPARAM) override {
        ++postInits;
        return 0;
    }
    void OnHelpCommand() { commands.push_back(ID_HELP); }
    void OnAboutCommand() { commands.push_back(ID_APP_ABOUT); }
    void SetSysClose(BOOL b) { m_bSysClose = b; }
    const CTrayIcon& Tray() const { return m_tray; }
    DECLARE_MESSAGE_MAP()
};
// A menu choice reaches the recording handlers through these two entries. Without them the
// commands list would stay empty and the tests that wait for it would time out.
BEGIN_MESSAGE_MAP(CTestDlg, CBaseDialog)
ON_COMMAND(ID_HELP, OnHelpCommand)
ON_COMMAND(ID_APP_ABOUT, OnAboutCommand)
END_MESSAGE_MAP()

std::vector<UINT> IdsOf(const std::vector<AfxMenuItemInfo>& items) {
    // Separators become 0 whatever id they carry, so an expected list can show a separator's place
    // by a plain 0.
    std::vector<UINT> ids;
    for (const auto& i : items)
        ids.push_back(i.flags & MF_SEPARATOR ? 0 : i.id);
    return ids;
}

// A right click as the user makes it, through the window at a spot of the dialog.
void RightClick(CWnd& dlg, QPoint at) {
    // The click goes to the native window handle, with the point in the dialog's coordinates, so
    // Qt itself finds the child under it. An event sent straight to a widget would skip that
    // choice and could not show that a click on a label reaches the dialog.
    QWidget* top = WidgetOf(&dlg);
    Activate(top);
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
}

// Compared element by element, so order counts as much as content. Against the standard menu
// below, Restore, Size and Maximize are gone and Help, About and a separator stand in front.
const std::vector<UINT> kEditedMenu{ID_HELP, ID_APP_ABOUT, 0, SC_MOVE, SC_MINIMIZE, SC_CLOSE};
const std::vector<UINT> kStandardMenu{SC_RESTORE,  SC_MOVE, SC_SIZE, SC_MINIMIZE,
                                      SC_MAXIMIZE, 0,       SC_CLOSE};
} // namespace

TEST(BaseDialog, MenuTextsFollowTheSystemLanguage) {
    struct Case {
        const char* locale;
        const char* help;
        const char* about;
    };
    // The bare "ja" must count as Japanese without a country or an encoding, while "C" and a third
    // language both fall back to English.
    for (const Case& c :
         {Case{"ja_JP.UTF-8", "ﾍﾙﾌﾟ", "バージョン情報"}, Case{"ja", "ﾍﾙﾌﾟ", "バージョン情報"},
          Case{"en_US.UTF-8", "Help", "About"}, Case{"C", "Help", "About"},
          Case{"de_DE", "Help", "About"}}) {
        LocaleScope locale(c.locale);
        EXPECT_EQ(GetHelpMenuText(), c.help) << c.locale;
        EXPECT_EQ(GetAboutMenuText(), c.about) << c.locale;
        // This line only checks that SelectLangText and IsJapaneseSystem agree with each other.
        // Which language a locale means is pinned by the literal texts of the two lines above.
        EXPECT_EQ(SelectLangText("日本語", "English"), IsJapaneseSystem() ? "日本語" : "English");
    }
}

TEST(BaseDialog, RightClickShowsTheEditedWindowMenuInTheSystemLanguage) {
    struct Case {
        const char* locale;
        const char* help;
        const char* about;
    };
    for (const Case& c : {Case{"ja_JP.UTF-8", "ﾍﾙﾌﾟ\tF1", "バージョン情報...\tF10"},
                          Case{"en_US.UTF-8", "Help\tF1", "About...\tF10"}}) {
        // Set before the dialog is made, so the language already holds at whatever moment the
        // dialog picks its menu texts.
        LocaleScope locale(c.locale);
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        MenuChooserScope chooser(0);
        // A free spot of the dialog, away from every control.
        RightClick(dlg, QPoint(4, 4));
        // An ASSERT, because the lines below index the first recorded menu; with none shown they
        // would read past the end of the vector.
        ASSERT_EQ(chooser.shown.size(), 1u) << c.locale;
        const auto& items = chooser.shown[0];
        EXPECT_EQ(IdsOf(items), kEditedMenu);
        EXPECT_EQ(items[0].text, c.help);
        EXPECT_EQ(items[1].text, c.about);
        // Move, Minimize and Close keep their texts; they are the system's own words, as on a
        // dialog whose window menu is left alone.
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        // The count includes the separator: two own entries, the separator and three system
        // commands make six.
        EXPECT_EQ(menu->GetMenuItemCount(), 6);
        CDialog standard(100);
        ASSERT_TRUE(standard.Create(100));
        // Indices 0 to 2 are Help, About and the separator, so the system commands start at 3.
        // Their texts are looked up by command and not by position, since Move is at index 3 here
        // but at index 1 in the standard menu.
        for (size_t i = 3; i < items.size(); ++i) {
            CString own;
            standard.GetSystemMenu(FALSE)->GetMenuString(items[i].id, own, MF_BYCOMMAND);
            // Keeps the comparison below from passing on two empty strings, should the standard
            // menu lack the command.
            EXPECT_FALSE(own.IsEmpty());
            EXPECT_EQ(items[i].text, own) << i;
        }
        // The menu opens at the mouse pointer.
        POINT cursor;
        GetCursorPos(&cursor);
        EXPECT_EQ(chooser.at[0].x, cursor.x);
        EXPECT_EQ(chooser.at[0].y, cursor.y);
    }
}

TEST(BaseDialog, RightClickOnAStaticTextShowsTheMenuToo) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    MenuChooserScope chooser(0);
    // RightClick expects dialog coordinates, so the spot two pixels inside the label is mapped up
    // to the dialog first.
    QWidget* label = WidgetOf(dlg.GetDlgItem(kCut));
    RightClick(dlg, label->mapTo(WidgetOf(&dlg), QPoint(2, 2)));
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(IdsOf(chooser.shown[0]), kEditedMenu);
}

TEST(BaseDialog, ChoicesOfTheRightClickMenuBecomeCommands) {
    struct Case {
        UINT pick;
        std::vector<UINT> commands;
    };
    for (const Case& c : {Case{ID_HELP, {ID_HELP}}, Case{ID_APP_ABOUT, {ID_APP_ABOUT}}}) {
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        MenuChooserScope chooser(c.pick);
        RightClick(dlg, QPoint(4, 4));
        // The command may arrive only after the click has returned, hence the wait. The further
        // Pump gives a second, unwanted command time to show up before the lists are compared, so
        // the test demands exactly one.
        ASSERT_TRUE(PumpUntil([&] { return !dlg.commands.empty(); }, 2000));
        Pump();
        EXPECT_EQ(dlg.commands, c.commands);
    }
}

TEST(BaseDialog, WithoutTheOptionARightClickShowsNothingAndTheMenuIsStandard) {
    CTestDlg dlg(FALSE, nullptr, FALSE, 100);
    ASSERT_TRUE(dlg.Create(100));
    MenuChooserScope chooser(0);
    RightClick(dlg, QPoint(4, 4));
    EXPECT_TRUE(chooser.shown.empty());
    // No menu was shown that the chooser could record, so the entries are read from the window
    // menu itself. GetMenuItemID gives 0 for a separator, which matches the 0 in kStandardMenu.
    CMenu* menu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
        ids.push_back(menu->GetMenuItemID(i));
    EXPECT_EQ(ids, kStandardMenu);
}

TEST(BaseDialog, AltSpaceShowsTheWindowMenuWithHelpAndAbout) {
    LocaleScope locale("ja_JP.UTF-8");
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    MenuChooserScope chooser(ID_APP_ABOUT);
    // The focus is put into a child control on purpose: the key combination must open the dialog's
    // menu even while the user is typing in an edit box.
    QWidget* edit = WidgetOf(dlg.GetDlgItem(kFreq));
    Activate(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Space, Qt::AltModifier);
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(IdsOf(chooser.shown[0]), kEditedMenu);
    EXPECT_EQ(chooser.shown[0][0].text, "ﾍﾙﾌﾟ\tF1");
    ASSERT_TRUE(PumpUntil([&] { return !dlg.commands.empty(); }, 2000));
    EXPECT_EQ(dlg.commands, std::vector<UINT>{ID_APP_ABOUT});
}

TEST(BaseDialog, PostInitArrivesOnceAfterTheDialogIsUp) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // Straight after Create the count must still be 0: the message is not handled inside Create,
    // but only once the message loop runs.
    EXPECT_EQ(dlg.postInits, 0);
    ASSERT_TRUE(PumpUntil([&] { return dlg.postInits > 0; }, 2000));
    // The first arrival ended the wait above; another 50 milliseconds of pumping would let a
    // repeated message raise the count to 2.
    Pump(50);
    EXPECT_EQ(dlg.postInits, 1);
    // The message number is fixed at WM_USER + 1000: 0x400 + 0x3E8 = 0x7E8.
    EXPECT_EQ(WM_POSTINIT, 0x07E8u);
}

TEST(BaseDialog, IconsAreSetAndTheThemeCallIsHarmless) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    EXPECT_NE(dlg.GetIcon(TRUE), nullptr);
    EXPECT_NE(dlg.GetIcon(FALSE), nullptr);
    EXPECT_FALSE(WidgetOf(&dlg)->windowIcon().isNull());
}

TEST(BaseDialog, CancelButtonGetsTheJapaneseCaptionOnAJapaneseSystem) {
    struct CCancelDlg : CTestDlg {
        CButton m_cancel;
        BOOL OnInitDialog() override {
            // A template control: made before the base initialisation looks for it.
            m_cancel.Create("Cancel", BS_PUSHBUTTON, CRect(2, 2, 60, 20), this, IDCANCEL);
            return CTestDlg::OnInitDialog();
        }
    };
    // The button is created with the caption "Cancel", so only the Japanese case expects a changed
    // text; the English one must end with the text it started with.
    for (const auto& [loc, caption] :
         {std::pair{"ja_JP.UTF-8", "キャンセル"}, std::pair{"en_US.UTF-8", "Cancel"}}) {
        LocaleScope locale(loc);
        CCancelDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        CString text;
        dlg.GetDlgItemText(IDCANCEL, text);
        EXPECT_EQ(text, caption) << loc;
    }
}

// ---- Dragging --------------------------------------------------------------------------------
namespace {
// Returns how far the top-level window moved, which for a child dialog is the window that contains
// it. For by = (25, 17) the pointer goes to from + (3, 2) and then to from + (28, 19). The first
// step only starts the drag, so the window is expected to move by (25, 17) and not by (28, 19).
QPoint DragBy(QWidget* w, QPoint from, QPoint by) {
    QWindow* win = w->windowHandle();
    const QPoint start = w->window()->pos();
    const QPoint screenAt = w->mapToGlobal(from);
    // Each target is fixed on the screen and turned into local coordinates just before its event
    // is sent. If the window has already moved, a local position worked out earlier would point to
    // a different spot on the screen and falsify the distance.
    auto local = [&](QPoint d) { return w->mapFromGlobal(screenAt + d); };
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), from));
    // The drag starts at the first movement; the second carries the window along.
    QTest::mouseMove(win, w->mapTo(w->window(), local(QPoint(3, 2))));
    QTest::mouseMove(win, w->mapTo(w->window(), local(QPoint(3, 2) + by)));
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier,
                        w->mapTo(w->window(), local(QPoint(3, 2) + by)));
    Pump();
    return w->window()->pos() - start;
}
} // namespace

TEST(BaseDialog, DraggingAFreeSpotMovesTheWindow) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* w = WidgetOf(&dlg);
    Activate(w);
    EXPECT_EQ(DragBy(w, QPoint(4, 4), QPoint(25, 17)), QPoint(25, 17));
    // A second drag of the same dialog, from another spot and partly to the left, shows that the
    // release ended the first one and left no old offset behind.
    EXPECT_EQ(DragBy(w, QPoint(6, 5), QPoint(-12, 30)), QPoint(-12, 30));
}

TEST(BaseDialog, NoDragWithShiftControlOrASecondButton) {
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
    };
    // Each row spoils one condition of a drag: a key held, a second button held as well, or the
    // wrong button alone.
    const Case cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier},
        {Qt::LeftButton, Qt::ControlModifier},
        {Qt::LeftButton | Qt::RightButton, Qt::NoModifier},
        {Qt::RightButton, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        QWidget* w = WidgetOf(&dlg);
        Activate(w);
        const QPoint start = w->pos();
        // Several movements are needed, because a drag started by the first would move the window
        // only with the following ones.
        for (QPoint at : {QPoint(4, 4), QPoint(20, 14), QPoint(40, 30)}) {
            // Built by hand, so that the held buttons and keys are exactly those of the case. A
            // movement event carries NoButton as its own button; the held ones travel in the mask.
            QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, c.buttons,
                             c.mods);
            QApplication::sendEvent(w, &move);
        }
        Pump();
        EXPECT_EQ(w->pos(), start);
    }
}

namespace {
// Records the caption-drag requests it receives.
class CDragParent : public CDialog {
public:
    CDragParent() : CDialog(100) {}
    std::vector<WPARAM> ncDowns;
    // Stores the hit-test code and returns without calling the base, so the request is recorded
    // but starts no real window move.
    LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM) {
        ncDowns.push_back(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDragParent, CDialog)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
END_MESSAGE_MAP()
} // namespace

TEST(BaseDialog, InChildModeTheDragGoesToTheParent) {
    CDragParent parent;
    ASSERT_TRUE(parent.Create(100));
    CTestDlg child(FALSE, &parent, TRUE, 100);
    ASSERT_TRUE(child.CreateModeless(&parent));
    // In child mode the dialog must have neither a caption nor a sizing frame, whatever its
    // template asks for.
    EXPECT_EQ(child.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
    QWidget* pw = WidgetOf(&parent);
    QWidget* cw = WidgetOf(&child);
    // A child widget stays invisible until its parent is shown, so the parent comes first.
    pw->show();
    Activate(cw);
    const QPoint childStart = cw->window()->pos();
    DragBy(cw, QPoint(4, 4), QPoint(15, 9));
    ASSERT_FALSE(parent.ncDowns.empty());
    // How many requests one drag raises is left open; the first must name the caption, which is
    // what makes a window move as if dragged by its title bar.
    EXPECT_EQ(parent.ncDowns[0], HTCAPTION);
    EXPECT_EQ(cw->window()->pos(), childStart); // the dialog itself does not move
}

TEST(BaseDialog, InChildModeWithoutAParentNothingIsDragged) {
    CTestDlg child(FALSE, nullptr, TRUE, 100);
    ASSERT_TRUE(child.CreateModeless(nullptr));
    QWidget* cw = WidgetOf(&child);
    Activate(cw);
    // The dialog must not fall back to moving itself: with no parent to pass the request to, the
    // same gesture gives a distance of zero.
    EXPECT_EQ(DragBy(cw, QPoint(4, 4), QPoint(15, 9)), QPoint(0, 0));
}

TEST(BaseDialog, TopLevelModelessDialogHasNoOwner) {
    CDialog parent(100);
    ASSERT_TRUE(parent.Create(100));
    CTestDlg dlg(TRUE, &parent, FALSE, 102);
    // The parent is handed over twice, to the constructor and here, and still must not become the
    // owner. Both views are checked below: Qt's parent widget and the window layer's GetParent.
    ASSERT_TRUE(dlg.CreateModeless(&parent));
    EXPECT_TRUE(WidgetOf(&dlg)->isWindow());
    EXPECT_EQ(WidgetOf(&dlg)->parentWidget(), nullptr);
    EXPECT_EQ(::GetParent(dlg.m_hWnd), nullptr);
}

// ---- Closing ---------------------------------------------------------------------------------
namespace {
// Runs the dialog modally; `act` runs inside the loop, then the close box is pressed. A guard
// ends a loop that would otherwise not end.
INT_PTR RunModal(CTestDlg& dlg, const std::function<void()>& act) {
    // DoModal blocks until the dialog ends, so everything to be done meanwhile is queued
    // beforehand and run by the modal loop. The delay gives the dialog time to come up before
    // `act` touches its controls.
    QTimer::singleShot(50, [&] {
        act();
        WidgetOf(&dlg)->close(); // the close box
    });
    // The value -99 differs from IDOK and IDCANCEL, so a loop ended by the guard fails the
    // caller's comparison. The handle test makes it do nothing when the window has already gone.
    QTimer::singleShot(5000, [&] {
        if (dlg.m_hWnd)
            dlg.EndDialog(-99);
    });
    return dlg.DoModal();
}
} // namespace

TEST(BaseDialog, EnterAndEscCloseNothingTheCloseBoxEndsWithCancelAfterTheExchange) {
    CTestDlg dlg;
    bool openAfterKeys = false;
    const INT_PTR result = RunModal(dlg, [&] {
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(dlg.GetDlgItem(kFreq)));
        Activate(edit);
        edit->setFocus();
        edit->setText("48000");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Enter);
        Pump();
        // Noted while the loop still runs, as the window no longer exists once DoModal has
        // returned.
        openAfterKeys = dlg.m_hWnd && WidgetOf(&dlg)->isVisible();
        // The controls are stored only by the close.
        EXPECT_EQ(dlg.m_strFreq, "1000");
    });
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(result, IDCANCEL);
    // A cancel usually discards the input. Here the close stores it although the result is
    // IDCANCEL, and callers can rely on the member after closing the window.
    EXPECT_EQ(dlg.m_strFreq, "48000");
}

TEST(BaseDialog, TheWindowMenusCloseAndAltF4EndTheDialogToo) {
    // Way 0 picks Close in the right-click menu, way 1 presses Alt+F4. Both must end in the same
    // result as the close box.
    for (int way = 0; way < 2; ++way) {
        CTestDlg dlg;
        QTimer::singleShot(50, [&] {
            QWidget* w = WidgetOf(&dlg);
            Activate(w);
            if (way == 0) {
                // The chooser has to exist before the click, since the click opens the menu that
                // it answers.
                MenuChooserScope chooser(SC_CLOSE);
                RightClick(dlg, QPoint(4, 4));
            } else {
                QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
            }
        });
        QTimer::singleShot(5000, [&] {
            if (dlg.m_hWnd)
                dlg.EndDialog(-99);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << way;
    }
}

TEST(BaseDialog, WithoutSysCloseTheCloseCommandIsDropped) {
    CTestDlg dlg;
    dlg.SetSysClose(FALSE);
    bool open = false;
    QTimer::singleShot(50, [&] {
        // The system uses the four low bits of a WM_SYSCOMMAND parameter itself, so a handler must
        // mask them off. SC_CLOSE | 0x2 is 0xF062, and 0xF062 & 0xFFF0 gives 0xF060 again; a plain
        // comparison with SC_CLOSE would miss this message.
        dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 0x2, 0);
        Pump();
        open = dlg.m_hWnd && WidgetOf(&dlg)->isVisible();
        EXPECT_FALSE(dlg.IsSysCloseEnabled());
        // The only way out of the loop here. IDOK tells this ending apart from a close that went
        // through after all, which would give IDCANCEL.
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(open);
}

namespace {
class CSizeParent : public CDialog {
public:
    CSizeParent() : CDialog(100) {}
    std::vector<std::tuple<UINT, int, int>> sizes;
    void OnSize(UINT nType, int cx, int cy) {
        // Recorded before the base handles it, so the list keeps the order of arrival and the
        // parent still behaves like an ordinary dialog.
        sizes.emplace_back(nType, cx, cy);
        CDialog::OnSize(nType, cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSizeParent, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()
} // namespace

TEST(BaseDialog, SizeMessagesShowAndHideAParentAndPassTheSizeOn) {
    CSizeParent parent;
    ASSERT_TRUE(parent.Create(100));
    WidgetOf(&parent)->show();
    Pump();
    CTestDlg dlg(TRUE, &parent, FALSE, 102);
    ASSERT_TRUE(dlg.CreateModeless(&parent));
    Pump();
    // Drops the sizes that came from creating and showing the parent; only those caused by the
    // messages below are of interest.
    parent.sizes.clear();
    dlg.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_FALSE(parent.IsWindowVisible());
    // The odd size 0 x 7 marks this message, so that it can be told from the two minimized ones of
    // 0 x 0 in the parent's list.
    dlg.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(0, 7));
    EXPECT_TRUE(parent.IsWindowVisible());
    dlg.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_FALSE(parent.IsWindowVisible());
    // The close sends a 1 x 1 minimized size: the hidden parent comes back.
    dlg.SendMessage(WM_CLOSE);
    EXPECT_TRUE(parent.IsWindowVisible());
    // Each size went on to the parent as a restore with the same width and height (posted).
    ASSERT_TRUE(PumpUntil(
        [&] {
            return std::count_if(parent.sizes.begin(), parent.sizes.end(), [](auto& t) {
                       return std::get<1>(t) == 1 && std::get<2>(t) == 1;
                   }) > 0;
        },
        2000));
    std::vector<std::tuple<UINT, int, int>> posted;
    // Showing and hiding may bring the parent its real sizes as well. The sizes sent by this test
    // are at most 7 in both directions, so the filter keeps those and leaves out a window's usual
    // size.
    for (const auto& t : parent.sizes)
        if (std::get<1>(t) <= 7 && std::get<2>(t) <= 7)
            posted.push_back(t);
    const std::vector<std::tuple<UINT, int, int>> expected{
        {SIZE_RESTORED, 0, 0}, {SIZE_RESTORED, 0, 7}, {SIZE_RESTORED, 0, 0}, {SIZE_RESTORED, 1, 1}};
    // Comparing whole lists also proves the order and that no size was passed on twice.
    EXPECT_EQ(posted, expected);
}

TEST(BaseDialog, InChildModeTheParentIsLeftAlone) {
    CSizeParent parent;
    ASSERT_TRUE(parent.Create(100));
    WidgetOf(&parent)->show();
    CTestDlg child(FALSE, &parent, TRUE, 100);
    ASSERT_TRUE(child.CreateModeless(&parent));
    Pump();
    parent.sizes.clear();
    child.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    // Sizes are passed on as posted messages, so one sent by mistake would reach the parent only
    // while pumping. Without this step the empty list below would prove nothing.
    Pump();
    EXPECT_TRUE(parent.IsWindowVisible());
    EXPECT_TRUE(parent.sizes.empty());
}

// ---- Dropped files ---------------------------------------------------------------------------
TEST(BaseDialog, ThreeDroppedFilesArriveOneAtATimeInDropOrderAndTheDialogComesToTheFront) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    WidgetOf(&dlg)->show();
    CDialog other(100);
    ASSERT_TRUE(other.Create(100));
    Activate(WidgetOf(&other)); // another window is in front when the files arrive
    // Secures the starting point: were the dialog in front already, the last check of this test
    // would hold without the drop having done anything.
    ASSERT_EQ(::GetForegroundWindow(), other.m_hWnd);
    DropFilesOn(WidgetOf(&dlg), {"/data/wave.txt", "/データ/二番目.txt", "/tmp/with space.csv"});
    EXPECT_EQ(dlg.drops, (std::vector<std::string>{"/data/wave.txt", "/データ/二番目.txt",
                                                   "/tmp/with space.csv"}));
    // Activation is asynchronous here: the dialog is in front once the desktop has done it.
    EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == dlg.m_hWnd; }, 2000));
}

TEST(BaseDialog, DroppedNamesAreCutTo259Characters) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // With the leading slash this is exactly 259 characters, the longest name that passes whole:
    // MAX_PATH is 260 and one place goes to the terminating zero. The second name has 401 and must
    // lose its last 142. Both are plain ASCII, so bytes and characters count the same.
    const std::string exact = "/" + std::string(258, 'a');
    const std::string longer = "/" + std::string(400, 'b');
    DropFilesOn(WidgetOf(&dlg), {QString::fromStdString(exact), QString::fromStdString(longer)});
    ASSERT_EQ(dlg.drops.size(), 2u);
    EXPECT_EQ(dlg.drops[0], exact);
    EXPECT_EQ(dlg.drops[1], longer.substr(0, 259));
}

TEST(BaseDialog, ADropWithoutFilesHandsNothingOver) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // An empty list still makes a drop. OnDropFile must not be called at all, not even with an
    // empty name.
    DropFilesOn(WidgetOf(&dlg), {});
    EXPECT_TRUE(dlg.drops.empty());
}

// ---- Tooltips --------------------------------------------------------------------------------
namespace {
// Hovering: the tooltip request that the pointer resting on the control raises.
QString Hover(CWnd& dlg, int id) {
    // A tooltip can stay visible for a moment after hideText. The wait keeps the text of an
    // earlier call from being taken for the answer of this one.
    QToolTip::hideText();
    PumpUntil([] { return !QToolTip::isVisible(); }, 2000);
    QWidget* w = WidgetOf(dlg.GetDlgItem(id));
    QHelpEvent hover(QEvent::ToolTip, QPoint(3, 3), w->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(w, &hover);
    // An empty string stands for "no tooltip appeared", which is how the callers test a control
    // without text.
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}
} // namespace

TEST(BaseDialog, TooltipsShowTheControlsOwnText) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    Activate(WidgetOf(&dlg));
    EXPECT_EQ(Hover(dlg, kRun), QStringLiteral("実行(C)")) << "without its mnemonic marker";
    EXPECT_EQ(Hover(dlg, kFreq), QStringLiteral("1000"));
    // The current content, as the user has just typed it.
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(dlg.GetDlgItem(kFreq)));
    edit->setText("44100.5");
    EXPECT_EQ(Hover(dlg, kFreq), QStringLiteral("44100.5"));
    // An empty control gets no tooltip.
    edit->clear();
    EXPECT_EQ(Hover(dlg, kFreq), QString());
    EXPECT_EQ(Hover(dlg, kCut), QStringLiteral("高周波数カット"));
}

TEST(BaseDialog, LabelsWithoutAnIdentifierShowNoOtherLabelsText) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    Activate(WidgetOf(&dlg));
    // "Hz" beside the sampling frequency is an IDC_STATIC label, as are several others.
    QWidget* hz = nullptr;
    // Many labels share IDC_STATIC, so GetDlgItem cannot single this one out and the child widgets
    // are searched by their text instead. FromWidget may give null for a widget that is no window
    // of the toolkit, hence the test before the id is read.
    for (QWidget* w : WidgetOf(&dlg)->findChildren<QWidget*>())
        if (AfxWindow* a = AfxWindow::FromWidget(w);
            a && a->m_id == IDC_STATIC && a->Wnd()->GetWindowTextLength() == 2) {
            CString t;
            a->Wnd()->GetWindowText(t);
            if (t == "Hz")
                hz = w;
        }
    ASSERT_NE(hz, nullptr);
    QToolTip::hideText();
    PumpUntil([] { return !QToolTip::isVisible(); }, 2000);
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), hz->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(hz, &hover);
    // Two outcomes are accepted, no tooltip or the label's own "Hz". It fails only if the shared
    // id led to the text of another label.
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() != QStringLiteral("Hz"))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

TEST(BaseDialog, ToolTipRequestsThatNameNoControlGetNoText) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    CDialog other(100);
    ASSERT_TRUE(other.Create(100));
    struct Case {
        HWND tool;
        UINT flags;
    };
    const Case cases[] = {
        {dlg.GetDlgItem(kRun)->m_hWnd, 0}, // not identified by its window
        {other.m_hWnd, TTF_IDISHWND},      // a window with no control of that id here
        {nullptr, TTF_IDISHWND},
    };
    for (const Case& c : cases) {
        TOOLTIPTEXTA info;
        info.hdr.code = TTN_NEEDTEXTA;
        // With TTF_IDISHWND set, idFrom holds a window handle and not a number. The first case
        // passes a valid handle but leaves the flag out, so the handler must not treat it as one.
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(c.tool);
        info.uFlags = c.flags;
        info.lpszText = info.szText;
        LRESULT result = 0;
        // FALSE reports the request as not handled. The text pointer must nevertheless stay usable
        // and lead to an empty string, since whoever asked reads it next.
        EXPECT_FALSE(dlg.OnToolTipNeedText(0, &info.hdr, &result));
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_STREQ(info.lpszText, "");
    }
}

// ---- SetItemText -----------------------------------------------------------------------------
namespace {
CRect ClientRectOf(CBaseDialog& dlg, int id) {
    // Screen coordinates are turned into the dialog's own, so rectangles taken at different times
    // can be compared even if the dialog has moved.
    CRect r;
    dlg.GetDlgItem(id)->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    return r;
}
// The text's size in the stock GUI font, measured here independently of the toolkit.
QSize GuiTextSize(const char* text) {
    const QFontMetrics fm(AfxDialogFont("MS UI Gothic", 9));
    return QSize(fm.horizontalAdvance(QString::fromUtf8(text)), fm.height());
}
} // namespace

TEST(BaseDialog, SetItemTextFitsTheControlToItsText) {
    const char* shortText = "中";
    const char* wide = "データファイルを読み込んでいます (12345 / 67890 行)";
    const std::string huge(600, 'W');
    struct Case {
        const char* text;
        BOOL fit;
    };
    // The four cases are a text that needs no more room, one that widens the control, one that
    // would run far beyond the dialog, and one set without fitting, where only the text may
    // change.
    for (const Case& c :
         {Case{shortText, TRUE}, Case{wide, TRUE}, Case{huge.c_str(), TRUE}, Case{wide, FALSE}}) {
        // A new dialog for each case: the control never shrinks, so a size left over from a longer
        // text would spoil the next expectation.
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        const CRect before = ClientRectOf(dlg, kCut);
        dlg.SetItemText(kCut, c.text, c.fit);
        CString now;
        dlg.GetDlgItemText(kCut, now);
        EXPECT_EQ(now, c.text);
        const CRect after = ClientRectOf(dlg, kCut);
        // Left and top edges never move; the control only grows.
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        const QSize text = GuiTextSize(c.text);
        // The limit is the edge of the whole window, frame included, expressed in client
        // coordinates.
        CRect window;
        dlg.GetWindowRect(&window);
        dlg.ScreenToClient(&window);
        int right = before.right, bottom = before.bottom;
        if (c.fit) {
            // The width gets 7 pixels of margin, the height none. With left = 30, an old right
            // edge of 100 and a text 120 wide, the new edge is 30 + 120 + 7 = 157. If the window
            // ended at 150, the limit below would make it 150; it is applied last because the
            // window's edge outranks the text.
            right = std::max(right, before.left + text.width() + 7);
            bottom = std::max(bottom, before.top + text.height());
            right = std::min(right, static_cast<int>(window.right));
            bottom = std::min(bottom, static_cast<int>(window.bottom));
        }
        EXPECT_EQ(after.right, right) << c.text;
        EXPECT_EQ(after.bottom, bottom) << c.text;
    }
}

TEST(BaseDialog, SetItemTextCasesAtTheEdges) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // An already wide label keeps its size.
    const CRect status = ClientRectOf(dlg, kStatus);
    dlg.SetItemText(kStatus, "正常終了", TRUE);
    EXPECT_EQ(ClientRectOf(dlg, kStatus), status);
    // The huge text reaches exactly the dialog's right edge.
    dlg.SetItemText(kStatus, CString(std::string(500, 'M')), TRUE);
    CRect window;
    dlg.GetWindowRect(&window);
    dlg.ScreenToClient(&window);
    EXPECT_EQ(ClientRectOf(dlg, kStatus).right, window.right);
    // An identifier that no control has changes nothing.
    dlg.SetItemText(4711, "nothing", TRUE);
    CString now;
    dlg.GetDlgItemText(kStatus, now);
    // The text set before the unknown identifier is still there, so that call neither failed
    // loudly nor touched another control.
    EXPECT_EQ(now, CString(std::string(500, 'M')));
}

TEST(BaseDialog, SetItemTextFromAWorkerThread) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    const CRect before = ClientRectOf(dlg, kCut);
    const char* text = "周波数カットの計算を実行しています";
    std::atomic<bool> done{false};
    // The worker changes controls that belong to the GUI thread, so this thread goes on pumping
    // messages until `done` is set and joins only then. Joining first would stop both threads if
    // SetItemText waits for the GUI thread.
    std::thread worker([&] {
        dlg.SetItemText(kStatus, "データ読み込み中", FALSE);
        dlg.SetItemText(kCut, text, TRUE);
        // An unknown identifier must also return on the worker's path; otherwise `done` would
        // never be set.
        dlg.SetItemText(4711, "nothing", TRUE);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 5000));
    worker.join();
    CString status, cut;
    dlg.GetDlgItemText(kStatus, status);
    dlg.GetDlgItemText(kCut, cut);
    EXPECT_EQ(status, "データ読み込み中");
    EXPECT_EQ(cut, text);
    // The short form of the fitting rule, without its limits: it holds while the text is wider
    // than the original label and ends before the window's edge.
    EXPECT_EQ(ClientRectOf(dlg, kCut).right, before.left + GuiTextSize(text).width() + 7);
}

TEST(BaseDialog, SetItemTextFromAWorkerAfterTheWindowIsGoneReturns) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // Only the window is gone; the dialog object lives on, and the call must return instead of
    // waiting for a window that can no longer answer.
    dlg.DestroyWindow();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        dlg.SetItemText(kStatus, "データ読み込み中", TRUE);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 5000));
    worker.join();
}

// ---- Redraw, ChangeMenu ------------------------------------------------------------------------
TEST(BaseDialog, RedrawAndChangeMenuLeaveTheDialogUsable) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    EXPECT_TRUE(dlg.Redraw());
    // The program has no menu resources: the window ends without a menu.
    dlg.ChangeMenu(130);
    EXPECT_EQ(dlg.GetMenu(), nullptr);
}

// ---- Tray icon -------------------------------------------------------------------------------
TEST(TrayIcon, RecordStartsInItsBalloonFormAndTakesTipAndBalloon) {
    CTrayIcon tray;
    // A reference to the live record, so the checks further down see what SetTip and SetBalloon
    // have changed.
    const NOTIFYICONDATAA& d = tray.Data();
    // The size of the ANSI record up to and including its balloon fields, counted with 4-byte
    // handles: 24 bytes of leading fields, 128 for the tip, 8 for the states, 256 for the text, 4
    // for the timeout, 64 for the title and 4 for the flags make 488.
    EXPECT_EQ(d.cbSize, 488u);
    EXPECT_EQ(d.uID, 1u);
    // Message, icon and tip together: NIF_MESSAGE 1 + NIF_ICON 2 + NIF_TIP 4 = 7. The balloon's
    // flag joins only when SetBalloon is called.
    EXPECT_EQ(d.uFlags, 7u);
    EXPECT_EQ(d.uTimeout, 0u);
    EXPECT_EQ(d.hWnd, nullptr);
    EXPECT_STREQ(d.szTip, "");

    tray.SetTip(WM_USER + 7, "解析プログラム", nullptr);
    EXPECT_EQ(d.uCallbackMessage, WM_USER + 7);
    EXPECT_STREQ(d.szTip, "解析プログラム");
    tray.SetTip(WM_USER + 8, nullptr, nullptr); // no text: the tip stays
    EXPECT_STREQ(d.szTip, "解析プログラム");

    tray.SetBalloon("お知らせ", "タスクトレイに格納しました");
    EXPECT_EQ(d.uFlags, 7u | NIF_INFO);
    EXPECT_EQ(d.dwInfoFlags, NIIF_INFO);
    EXPECT_STREQ(d.szInfoTitle, "お知らせ");
    EXPECT_STREQ(d.szInfo, "タスクトレイに格納しました");
}

TEST(TrayIcon, OverlongTextsStopAtTheirFields) {
    CTrayIcon tray;
    const std::string longText(1000, 'x');
    tray.SetTip(1, longText.c_str(), nullptr);
    tray.SetBalloon(longText.c_str(), longText.c_str());
    // Each limit is the field's size less its terminating zero: 128, 64 and 256 places hold 127,
    // 63 and 255 characters.
    EXPECT_EQ(std::strlen(tray.Data().szTip), 127u);
    EXPECT_EQ(std::strlen(tray.Data().szInfoTitle), 63u);
    EXPECT_EQ(std::strlen(tray.Data().szInfo), 255u);
}

TEST(TrayIcon, WithoutANotificationAreaTheShellCallsFailCleanly) {
    // The offscreen platform has no system tray.
    ASSERT_FALSE(AfxIsNotifyAreaAvailable());
    // The balloon's title and text checked below are the Japanese ones, so the language is fixed
    // before the dialog is made.
    LocaleScope locale("ja_JP.UTF-8");
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // The record must be filled in completely even though no notification area can take the icon;
    // the checks that follow read it after the attempt.
    dlg.AddTrayIcon(WM_USER + 5, "Quavio", dlg.GetIcon(FALSE));
    const NOTIFYICONDATAA& d = dlg.Tray().Data();
    EXPECT_EQ(d.hWnd, dlg.m_hWnd);
    EXPECT_EQ(d.uCallbackMessage, WM_USER + 5);
    EXPECT_STREQ(d.szTip, "Quavio");
    EXPECT_STREQ(d.szInfoTitle, "お知らせ");
    EXPECT_STREQ(d.szInfo, "タスクトレイに格納しました");
    // Removing an icon that was never added is harmless.
    EXPECT_FALSE(dlg.DeleteTrayIcon());
    CTrayIcon tray;
    EXPECT_FALSE(tray.Notify(NIM_ADD));
    EXPECT_FALSE(tray.Notify(NIM_MODIFY));
    EXPECT_FALSE(tray.Notify(NIM_DELETE));
    // A missing record must give FALSE like any other failure.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
}
