// Menus: the window menu with its standard items, edits by position, pop-up tracking.
#include "Menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>
#include <mutex>

#include "WndImpl.h"

// Keeps each menu as a plain list of items whose address serves as the HMENU, and turns it into a
// Qt menu only while it is being shown. CMenu's edits work directly on that list. Tracking copies
// the items, lets the user or the installed chooser pick one, and returns or posts the chosen id.
// A window's system menu is built on first request and then reused, so edits to it last until it
// is reverted. CMenu's owned flag decides whether its destructor frees the list.
class AfxMenu {
public:
    struct Item {
        UINT id;
        UINT flags;
        CString text;
    };
    std::vector<Item> items;
    // Set by FillSystemMenu. It makes TrackPopupMenu grey the items that do not apply to the
    // window and post WM_SYSCOMMAND instead of WM_COMMAND.
    bool system = false;
};

namespace {
AfxMenuChooser g_chooser;

AfxMenu* MenuOf(HMENU h) {
    // The handle is the object's address and is not checked, so it may be used only while that
    // AfxMenu exists.
    return reinterpret_cast<AfxMenu*>(h);
}

// The window menu in the system's own words (the process's language).
void FillSystemMenu(AfxMenu* m) {
    auto add = [&](UINT id, const char* text) {
        // The text is translated when the menu is filled, so an existing menu keeps its words if
        // the language changes later. QT_TRANSLATE_NOOP below only marks the strings for the
        // translation tools.
        m->items.push_back({id, MF_STRING, AfxC(QCoreApplication::translate("CMenu", text))});
    };
    add(SC_RESTORE, QT_TRANSLATE_NOOP("CMenu", "&Restore"));
    add(SC_MOVE, QT_TRANSLATE_NOOP("CMenu", "&Move"));
    add(SC_SIZE, QT_TRANSLATE_NOOP("CMenu", "&Size"));
    add(SC_MINIMIZE, QT_TRANSLATE_NOOP("CMenu", "Mi&nimize"));
    add(SC_MAXIMIZE, QT_TRANSLATE_NOOP("CMenu", "Ma&ximize"));
    m->items.push_back({0, MF_SEPARATOR, CString()});
    add(SC_CLOSE, QT_TRANSLATE_NOOP("CMenu", "&Close\tAlt+F4"));
    m->system = true;
}
} // namespace

void AfxSetMenuChooser(AfxMenuChooser chooser) {
    g_chooser = std::move(chooser);
}

CMenu::CMenu() = default;
CMenu::~CMenu() {
    if (m_bOwned)
        DestroyMenu();
}
CMenu* CMenu::FromHandle(HMENU hMenu) {
    // One wrapper per handle, kept for the life of the process, so asking again for the same
    // handle gives the same CMenu.
    static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
    if (!hMenu)
        return nullptr;
    auto& w = wrappers[hMenu];
    if (!w) {
        w = std::make_unique<CMenu>();
        // The owned flag stays false: the wrapper borrows the items, and its destructor leaves
        // them alone.
        w->m_hMenu = hMenu;
    }
    return w.get();
}
AfxMenu* CMenu::GetAfxMenu() const {
    return MenuOf(m_hMenu);
}

BOOL CMenu::CreateMenu() {
    m_hMenu = reinterpret_cast<HMENU>(new AfxMenu);
    m_bOwned = true;
    return TRUE;
}
BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}
BOOL CMenu::LoadMenu(UINT) {
    return FALSE;
} // the program has no menu resources
BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    delete MenuOf(m_hMenu);
    // With the handle cleared, a second call returns FALSE and the destructor does not delete the
    // items again.
    m_hMenu = nullptr;
    m_bOwned = false;
    return TRUE;
}
BOOL DestroyMenu(HMENU hMenu) {
    delete MenuOf(hMenu);
    return hMenu != nullptr;
}
BOOL CMenu::Attach(HMENU hMenu) {
    m_hMenu = hMenu;
    // The items now belong to this object and go with it, unless Detach gives them up first.
    m_bOwned = true;
    return hMenu != nullptr;
}
HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    // From here the caller has to destroy the returned handle.
    m_bOwned = false;
    return h;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    // 0xFFFFFFFF lies beyond the item count, so InsertMenu keeps its default place, the end.
    return InsertMenu(0xFFFFFFFF, nFlags | MF_BYPOSITION, nIDNewItem, lpszNewItem);
}

static int FindItem(const AfxMenu* m, UINT nPosition, UINT nFlags) {
    if (nFlags & MF_BYPOSITION)
        return nPosition < m->items.size() ? static_cast<int>(nPosition) : -1;
    // The first item with the id wins. Separators are passed over because they usually carry id 0
    // and would otherwise answer a search for 0.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].id == nPosition && !(m->items[i].flags & MF_SEPARATOR))
            return static_cast<int>(i);
    return -1;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    AfxMenu* m = GetAfxMenu();
    if (!m)
        return FALSE;
    // MF_BYPOSITION says how to read nPosition and is no property of the item, so it is not
    // stored.
    AfxMenu::Item item{static_cast<UINT>(nIDNewItem), nFlags & ~MF_BYPOSITION,
                       CString(lpszNewItem ? lpszNewItem : "")};
    // A position or id that is not found appends instead of failing: position 5 in a menu of 3
    // items inserts at index 3.
    size_t at = m->items.size();
    if (nFlags & MF_BYPOSITION) {
        if (nPosition < m->items.size())
            at = nPosition;
    } else if (int i = FindItem(m, nPosition, nFlags); i >= 0) {
        at = static_cast<size_t>(i);
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    AfxMenu* m = GetAfxMenu();
    const int i = m ? FindItem(m, nPosition, nFlags) : -1;
    if (i < 0)
        return FALSE;
    m->items.erase(m->items.begin() + i);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    AfxMenu* m = GetAfxMenu();
    const int i = m ? FindItem(m, nIDEnableItem, nEnable & MF_BYPOSITION) : -1;
    if (i < 0)
        return 0xFFFFFFFF;
    // The earlier grey and disabled bits are the result: 0 means the item was enabled, 0xFFFFFFFF
    // that there is no such item.
    const UINT old = m->items[static_cast<size_t>(i)].flags & (MF_GRAYED | MF_DISABLED);
    auto& f = m->items[static_cast<size_t>(i)].flags;
    // Just these two bits are replaced, so a check mark or separator flag survives. MF_ENABLED is
    // 0 and therefore clears both.
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

int CMenu::GetMenuItemCount() const {
    AfxMenu* m = GetAfxMenu();
    return m ? static_cast<int>(m->items.size()) : -1;
}
UINT CMenu::GetMenuItemID(int nPos) const {
    AfxMenu* m = GetAfxMenu();
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return 0xFFFFFFFF;
    return m->items[static_cast<size_t>(nPos)].id;
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    AfxMenu* m = GetAfxMenu();
    const int i = m ? FindItem(m, nIDItem, nFlags) : -1;
    // A missing item gives an empty text and length 0, the same as an item without text.
    rString = i < 0 ? CString() : m->items[static_cast<size_t>(i)].text;
    return rString.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT) {
    AfxMenu* m = GetAfxMenu();
    if (!m)
        return FALSE;
    AfxWindow* owner = pWnd ? pWnd->GetAfxWindow() : nullptr;
    // The greying below changes this copy; the stored flags stay as EnableMenuItem left them, and
    // each showing judges the window's state afresh.
    std::vector<AfxMenuItemInfo> items;
    for (const auto& it : m->items)
        items.push_back({it.id, it.flags, it.text});
    // Standard window-menu items that do not apply to the window are greyed, as on Windows.
    if (m->system && owner && owner->Widget()) {
        QWidget* w = owner->Widget()->window();
        for (auto& it : items) {
            const bool off = (it.id == SC_RESTORE && !w->isMinimized() && !w->isMaximized()) ||
                             (it.id == SC_SIZE && !(owner->m_style & WS_THICKFRAME)) ||
                             (it.id == SC_MAXIMIZE && !(owner->m_style & WS_MAXIMIZEBOX)) ||
                             (it.id == SC_MINIMIZE && !(owner->m_style & WS_MINIMIZEBOX));
            if (off)
                it.flags |= MF_GRAYED;
        }
    }
    // 0 stands for "nothing chosen", so an item with id 0 cannot be reported as a choice.
    UINT chosen = 0;
    if (g_chooser) {
        chosen = g_chooser(items, POINT{x, y});
    } else {
        QMenu menu(owner ? owner->Widget() : nullptr);
        // A pop-up is a window of its own and inherits no font: it takes its window's.
        if (owner && owner->Widget())
            menu.setFont(owner->Widget()->window()->font());
        for (const auto& it : items) {
            if (it.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            QString text = AfxQ(it.text);
            QString shortcut;
            // "&Close\tAlt+F4" is split into "&Close" and "Alt+F4" and joined again with a tab,
            // which Qt shows as a shortcut column. A tab with nothing after it is dropped.
            if (int tab = static_cast<int>(text.indexOf('\t')); tab >= 0) {
                shortcut = text.mid(tab + 1);
                text = text.left(tab);
            }
            QAction* a = menu.addAction(shortcut.isEmpty() ? text : text + '\t' + shortcut);
            // The id travels with the action, because exec returns the chosen action and not its
            // position.
            a->setData(it.id);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        }
        // exec runs until the menu closes and returns null when it is dismissed, which leaves
        // chosen at 0.
        if (QAction* a = menu.exec(QPoint(x, y)))
            chosen = a->data().toUInt();
    }
    // This comes before the posting, so a caller that asks for the command gets it as the result
    // and no message is sent as well.
    if (nFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && owner && !(nFlags & TPM_NONOTIFY))
        ::PostMessage(owner->Handle(), m->system ? WM_SYSCOMMAND : WM_COMMAND, chosen, 0);
    return chosen != 0;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    AfxWindow* a = GetAfxWindow();
    // Only a top-level window with WS_SYSMENU has a window menu.
    if (!a || !a->Widget() || !a->Widget()->isWindow() || !(a->m_style & WS_SYSMENU))
        return nullptr;
    if (bRevert) {
        // Reverting discards the menu with its edits and returns null; the next call with FALSE
        // builds the standard items anew.
        a->m_sysMenu.reset();
        return nullptr;
    }
    if (!a->m_sysMenu) {
        a->m_sysMenu = std::make_unique<CMenu>();
        a->m_sysMenu->CreateMenu();
        FillSystemMenu(a->m_sysMenu->GetAfxMenu());
    }
    return a->m_sysMenu.get();
}
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    CWnd* w = CWnd::FromHandle(hWnd);
    CMenu* m = w ? w->GetSystemMenu(bRevert) : nullptr;
    return m ? m->m_hMenu : nullptr;
}

CMenu* CWnd::GetMenu() const {
    AfxWindow* a = GetAfxWindow();
    return a ? a->m_menu : nullptr;
}
BOOL CWnd::SetMenu(CMenu* pMenu) {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return FALSE;
    // The pointer is just recorded for GetMenu; nothing is shown here.
    a->m_menu = pMenu;
    return TRUE;
}

// Alt+Space: the window menu at the window's top-left corner.
void AfxShowSystemMenu(AfxWindow* top, QPoint globalPos) {
    CWnd* w = top->Wnd();
    // Without TPM_RETURNCMD the choice is posted to the window as WM_SYSCOMMAND, so the result
    // needs no handling here.
    if (CMenu* m = w->GetSystemMenu(FALSE))
        m->TrackPopupMenu(TPM_LEFTALIGN, globalPos.x(), globalPos.y(), w);
}
