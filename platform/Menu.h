// CMenu: the window menu (system menu) and pop-up menus.
#pragma once

#include "Wnd.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_NONOTIFY = 0x0080;

class AfxMenu; // the items of a menu (platform-internal)

class CMenu : public CObject {
public:
    CMenu();
    ~CMenu() override;
    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    LPCTSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return DeleteMenu(nPosition, nFlags); }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // Shows the menu at a screen position; a choice is sent to pWnd as WM_COMMAND, or as
    // WM_SYSCOMMAND for a window menu. With TPM_RETURNCMD the choice is returned instead.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    AfxMenu* GetAfxMenu() const;
    bool m_bOwned = false;
};

BOOL DestroyMenu(HMENU hMenu);
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);

// Test hook: the pop-up menu runs this instead of showing itself (returns the chosen command or
// 0), so a test can see the items and pick one.
struct AfxMenuItemInfo {
    UINT id;
    UINT flags;
    CString text;
};
#include <functional>
#include <vector>
using AfxMenuChooser = std::function<UINT(const std::vector<AfxMenuItemInfo>& items, POINT pt)>;
void AfxSetMenuChooser(AfxMenuChooser chooser);
