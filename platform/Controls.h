// Controls: push buttons, checkboxes, group boxes, edits, static texts and the progress bar.
#pragma once

#include <atomic>
#include <memory>

#include "Wnd.h"

// What a checkbox or a progress bar answers to the messages a run sends per cell or row, shared
// by the control (which keeps it equal to what it shows) with the threads that read or set it
// without a lock or a thread trip, so that none of them ever touches a destroyed window.
struct AfxControlState {
    std::atomic<int> check{0};
    std::atomic<bool> fastCheck{false}; // check answers BM_GETCHECK (no CWnd handles it itself)
    std::atomic<int> pos{0};
    std::atomic<int> lower{0};
    std::atomic<int> upper{100};
    std::atomic<bool> fastProgress{false}; // pos answers PBM_GETPOS and takes PBM_SETPOS
    std::atomic<bool> posPending{false};   // a worker's new pos waits to be shown
    std::atomic<bool> live{true};          // false once the window is destroyed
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
        if (const AfxControlState* s = m_state.get()) {
            if (!s->live.load())
                return 0; // what a message to a destroyed window answers
            if (s->fastCheck.load())
                return s->check.load();
        }
        return ::SendMessage(m_hWnd, BM_GETCHECK, 0, 0);
    }

private:
    HWND m_hWnd = nullptr;
    std::shared_ptr<const AfxControlState> m_state;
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
