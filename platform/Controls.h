// Controls: push buttons, checkboxes, group boxes, edits, static texts and the progress bar.
#pragma once

#include <atomic>
#include <memory>

#include "Wnd.h"

// A button's check state as BM_GETCHECK answers it, shared by the control with the readers
// bound to it, so that a reader never touches a destroyed window.
struct AfxCheckState {
    std::atomic<int> check{0};
    std::atomic<bool> fast{false}; // the state answers BM_GETCHECK (no CWnd handles it itself)
    std::atomic<bool> live{true};  // false once the window is destroyed
};

// A checkbox read that costs a few loads: each GetCheck answers what BM_GETCHECK sent to the
// bound control would answer at that moment, from any thread, without a lock or a thread trip.
// Controls whose CWnd handles BM_GETCHECK itself, and handles that are not buttons, are sent
// the message.
class CCheckReader {
public:
    void Bind(HWND hWnd);
    HWND Handle() const { return m_hWnd; }
    LRESULT GetCheck() const {
        if (const AfxCheckState* s = m_state.get()) {
            if (!s->live.load())
                return 0; // what a message to a destroyed window answers
            if (s->fast.load())
                return s->check.load();
        }
        return ::SendMessage(m_hWnd, BM_GETCHECK, 0, 0);
    }

private:
    HWND m_hWnd = nullptr;
    std::shared_ptr<const AfxCheckState> m_state;
};

class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HICON SetIcon(HICON hIcon);
    // Owner-drawn buttons (BS_OWNERDRAW) paint here, reflected from the parent's WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    DECLARE_MESSAGE_MAP()
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void LimitText(int nChars = 0);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

    DECLARE_MESSAGE_MAP()
};

class CStatic : public CWnd {
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);
    HICON SetIcon(HICON hIcon);

    DECLARE_MESSAGE_MAP()
};

// The progress bar; range 0 to 100 unless set.
class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    int SetPos(int nPos);
    int GetPos() const;

    DECLARE_MESSAGE_MAP()
};
