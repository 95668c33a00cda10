// The window menu: standard items, edits by position, the pop-up on right click and Alt+Space.
#include <QMenu>
#include <gtest/gtest.h>

#include "../TestSupport.h"
#include "TestUtil.h"

namespace {
// Opens the window menu of a dialog and checks its items, its edits and the command a choice
// sends. The dialog records context menu positions and system commands, and answers a right click
// by popping up its window menu. ChooserScope stands in for the user: it notes the items offered
// and picks one at once, so no real menu has to be closed. The font test goes without it and
// inspects the QMenu on screen, while the last test reads the item texts in two languages.
class CMenuDlg : public CDialog {
public:
    CMenuDlg() : CDialog(102) {}
    std::vector<UINT> sys;
    std::vector<CPoint> menus;
    // The command is not passed on to CDialog, so even SC_CLOSE is only recorded and the dialog
    // stays open.
    void OnSysCommand(UINT nID, LPARAM) { sys.push_back(nID); }
    void OnContextMenu(CWnd*, CPoint pos) {
        menus.push_back(pos);
        POINT p;
        GetCursorPos(&p);
        GetSystemMenu(FALSE)->TrackPopupMenu(TPM_LEFTALIGN, p.x, p.y, this);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

std::vector<UINT> Ids(CMenu* m) {
    std::vector<UINT> ids;
    for (int i = 0; i < m->GetMenuItemCount(); ++i)
        ids.push_back(m->GetMenuItemID(i));
    return ids;
}

struct ChooserScope {
    std::vector<std::vector<AfxMenuItemInfo>> shown;
    explicit ChooserScope(UINT pick) {
        // The callback holds this, so it must be uninstalled before the scope dies, which the
        // destructor does.
        AfxSetMenuChooser([this, pick](const std::vector<AfxMenuItemInfo>& items, POINT) {
            shown.push_back(items);
            return pick;
        });
    }
    ~ChooserScope() { AfxSetMenuChooser(nullptr); }
};
} // namespace

TEST(Menu, WindowMenuEditsByPosition) {
    CMenuDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    CMenu* m = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Ids(m), (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0,
                                         SC_CLOSE}));
    // Positions shift after each deletion: 0 removes Restore, 1 then Size, 2 then Maximize, and 2
    // again the separator, leaving Move, Minimize and Close.
    m->DeleteMenu(0, MF_BYPOSITION);
    m->DeleteMenu(1, MF_BYPOSITION);
    m->DeleteMenu(2, MF_BYPOSITION);
    m->DeleteMenu(2, MF_BYPOSITION);
    // Each insertion at 0 pushes the earlier ones down, so the items are added in reverse:
    // separator, About, Help.
    m->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
    m->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_APP_ABOUT, "バージョン情報...\tF10");
    m->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_HELP, "ﾍﾙﾌﾟ\tF1");
    EXPECT_EQ(Ids(m),
              (std::vector<UINT>{ID_HELP, ID_APP_ABOUT, 0, SC_MOVE, SC_MINIMIZE, SC_CLOSE}));
    CString text;
    m->GetMenuString(ID_APP_ABOUT, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "バージョン情報...\tF10");
    EXPECT_FALSE(m->DeleteMenu(17, MF_BYPOSITION));
}

TEST(Menu, RightClickShowsTheMenuAndAChoiceArrivesAsSystemCommand) {
    CMenuDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    ChooserScope chooser(SC_MINIMIZE);
    // A right click on a static text reaches the dialog, as on Windows.
    QWidget* label = WidgetOf(dlg.GetDlgItem(1034));
    QWidget* top = WidgetOf(&dlg);
    const QPoint at = label->mapTo(top, QPoint(2, 2));
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_EQ(dlg.menus.size(), 1u);
    ASSERT_EQ(chooser.shown.size(), 1u);
    // Six standard commands and one separator.
    EXPECT_EQ(chooser.shown[0].size(), 7u);
    // Pumping lets the chosen command reach OnSysCommand before sys is read.
    Pump();
    EXPECT_EQ(dlg.sys, std::vector<UINT>{SC_MINIMIZE});
}

TEST(Menu, AltSpaceShowsTheWindowMenu) {
    CMenuDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    ChooserScope chooser(SC_CLOSE);
    QTest::keyClick(WidgetOf(dlg.GetDlgItem(1012)), Qt::Key_Space, Qt::AltModifier);
    ASSERT_EQ(chooser.shown.size(), 1u);
    Pump();
    EXPECT_EQ(dlg.sys, std::vector<UINT>{SC_CLOSE});
}

// The window menu, as the desktop shows it, is written in the dialog's font.
TEST(Menu, WindowMenuIsInTheDialogsFont) {
    CMenuDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* top = WidgetOf(&dlg);
    Activate(top);
    QFont shown;
    QStringList items;
    // The timer has to be set before the key click, which does not return while the menu is open;
    // the callback runs inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        QMenu* menu = nullptr;
        PumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    menu = m;
            return menu != nullptr;
        });
        ASSERT_NE(menu, nullptr);
        shown = menu->font();
        for (QAction* a : menu->actions())
            items << a->text();
        // Font and texts are copied first, since closing ends the menu and lets the key click
        // return.
        menu->close();
    });
    QTest::keyClick(WidgetOf(dlg.GetDlgItem(1012)), Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(shown.family(), top->font().family());
    EXPECT_EQ(shown.pointSizeF(), top->font().pointSizeF());
    // A failed assertion in the callback leaves only the callback, so this also catches a menu
    // that did not appear.
    EXPECT_FALSE(items.isEmpty());
}

// The window menu's standard items speak the process's language, not the toolkit's guess.
TEST(Menu, StandardItemsFollowTheLanguage) {
    const struct {
        Language language;
        std::vector<std::string> texts;
    } rows[] = {{Language::Japanese,
                 {"元のサイズに戻す(&R)", "移動(&M)", "サイズ変更(&S)", "最小化(&N)", "最大化(&X)",
                  "", "閉じる(&C)\tAlt+F4"}},
                {Language::English,
                 {"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "", "&Close\tAlt+F4"}}};
    for (const auto& r : rows) {
        // The language is set before the dialog exists, so its menu is made in that language.
        quavio::test::LanguageScope scope(r.language);
        CMenuDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        CMenu* m = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(m, nullptr);
        std::vector<std::string> texts;
        for (int i = 0; i < m->GetMenuItemCount(); ++i) {
            CString text;
            // Reading by position also reaches the separator, whose text is empty.
            m->GetMenuString(i, text, MF_BYPOSITION);
            texts.push_back(text.str());
        }
        EXPECT_EQ(texts, r.texts);
    }
}
