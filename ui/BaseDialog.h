// The base of every dialog: window menu with Help and About, dragging by the client area, one
// way to close, dropped files, tooltips with the controls' own texts, and a tray icon.
#pragma once

#include "AfxString.h"
#include "Dialog.h"
#include "TrayIcon.h"

// Posted by OnInitDialog to the dialog itself; served once the dialog is up.
constexpr UINT WM_POSTINIT = WM_USER + 1000;

// The Japanese text on a Japanese system, else the English one.
CString SelectLangText(const CString& japanese, const CString& english);
// "ﾍﾙﾌﾟ" / "Help".
CString GetHelpMenuText();
// "バージョン情報" / "About".
CString GetAboutMenuText();

// One notification-area icon record, in its form with balloon fields.
class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // The window that receives the callback messages; null for none.
    void SetWnd(CWnd* pWnd);
    // Callback message and icon; the tip text (at most 127 characters) when one is given.
    void SetTip(UINT nCallbackMessage, LPCSTR lpszTip, HICON hIcon);
    // Adds an information balloon with title (at most 63) and text (at most 255 characters).
    void SetBalloon(LPCSTR lpszTitle, LPCSTR lpszText);
    // Shell_NotifyIconA with the operation and the record.
    BOOL Notify(DWORD dwMessage);

    const NOTIFYICONDATAA& Data() const { return m_nid; }

private:
    NOTIFYICONDATAA m_nid;
};

class CBaseDialog : public CDialog {
public:
    CBaseDialog(UINT nIDTemplate, CWnd* pParent = nullptr, BOOL bSysMenu = TRUE,
                BOOL bChild = FALSE);
    ~CBaseDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    virtual BOOL DeleteTrayIcon();
    virtual void AddTrayIcon(UINT nCallbackMessage, CString strTip, HICON hIcon);
    // One dropped file, full path; called once per file in the order of the drop.
    virtual void OnDropFile(CString strPath);
    virtual BOOL Redraw();
    virtual BOOL CreateModeless(CWnd* pParent);
    virtual BOOL IsSysCloseEnabled();
    virtual void ChangeMenu(UINT nIDMenu);
    // Sets a control's text; with bFit the control grows to fit it, within the dialog's window.
    // Usable from any thread: it works through messages to the dialog's thread.
    virtual void SetItemText(UINT nID, CString strText, BOOL bFit);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual LRESULT OnPostInit(WPARAM wParam, LPARAM lParam);
    virtual void InitTheme();

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnClose();
    void OnDropFiles(HDROP hDropInfo);
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    BOOL OnToolTipNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);

protected:
    BOOL m_bSysClose;
    CWnd* m_pParent;
    CTrayIcon m_tray;
    BOOL m_bSysMenu;
    UINT m_nTemplateID;
    BOOL m_bChild;
    CString m_strToolTip;

    DECLARE_MESSAGE_MAP()
};
