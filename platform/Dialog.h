// CDialog: dialogs built from templates in dialog units, modal loop, dialog data exchange.
#pragma once

#include "Wnd.h"

// One control of a dialog template, in dialog units.
struct AfxDlgItem {
    int id;           // control identifier, or -1
    const char* cls;  // "BUTTON", "EDIT", "STATIC", "msctls_progress32"
    const char* text; // caption (UTF-8)
    DWORD style;      // WS_ and class styles; WS_CHILD | WS_VISIBLE are implied
    int x, y, cx, cy;
};

// A dialog template: caption, font, style and size in dialog units, and its controls.
struct AfxDlgTemplate {
    UINT id;
    const char* caption;
    const char* fontName;
    int pointSize;
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    const AfxDlgItem* items;
    int itemCount;
};

// The registered template of an identifier (Resources.h); null for an unknown one.
const AfxDlgTemplate* AfxFindDialogTemplate(UINT nID);

// The base units of a dialog font, as Windows computes them: the rounded average width of the
// 52 letters A-Z a-z, and the font's height.
SIZE AfxGetDialogBaseUnits(const char* fontName, int pointSize);
// Dialog units to pixels with the template's font: x*cx/4 and y*cy/8, rounded.
RECT AfxDialogUnitsToPixels(const AfxDlgTemplate& tmpl, RECT dialogUnits);

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control being exchanged; Fail() reports it and ends the exchange.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
    [[noreturn]] void Fail();

    HWND m_hWndLastControl = nullptr;
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);

// The texts the exchange writes: shortest decimal form that reads back, for doubles.
CString AfxFormatDouble(double value);

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the window from the template, shows it and runs a nested loop until EndDialog.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    // Creates the window from the template without a modal loop.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCmdMsg(UINT nID, int nCode, LRESULT* pResult = nullptr) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void NextDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    DWORD GetDefID() const;
    void SetDefID(UINT nID);
    // Dialog units of this dialog's template font to pixels.
    void MapDialogRect(LPRECT lpRect) const;

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;

protected:
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    BOOL CreateFromTemplate(CWnd* pParent, bool modal);

private:
    bool m_bInModal = false;
    bool m_bEnded = false;
    int m_nModalResult = -1;
    void* m_pLoop = nullptr; // the nested event loop of DoModal

    DECLARE_MESSAGE_MAP()
};
