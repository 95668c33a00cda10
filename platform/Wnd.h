// CWnd: a window wrapping one widget, message maps chained to the base class, dispatch.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"
#include "WinDefs.h"

// Builds message maps as static tables and declares the classes that dispatch through them. The
// map macros turn each listed handler into a table entry whose captureless lambda unpacks the
// message's parameters and calls one member function. Every table also carries a function that
// yields the base class's table, so a lookup can climb from the derived class towards CCmdTarget.
// CWnd ties this to a window handle: a native event enters at WindowProc, and the other virtual
// stages let a derived class step in. The free functions at the end work on a bare HWND, without a
// CWnd object.
class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CDataExchange;

// ---- Message maps -------------------------------------------------------------------------
// Usage, in the class: DECLARE_MESSAGE_MAP(); in its source file:
//   BEGIN_MESSAGE_MAP(CFFTDlg, CBaseColorDialog)
//   ON_WM_SYSCOMMAND()
//   ON_BN_CLICKED(1013, OnExecute)
//   END_MESSAGE_MAP()
// Handlers are named bare (OnExecute, not &CFFTDlg::OnExecute); a handler that is virtual is
// reached through its virtual slot.
// A handler thunk calls one member function with the message's arguments unpacked; it returns
// FALSE when the message is to go on to the next entry, the base class or the default handling.
using AFX_PMSG = BOOL (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

// One row of a map. The macros fill it by position, so the field order must stay as it is.
// ON_BN_CLICKED(1013, OnExecute) becomes {WM_COMMAND, BN_CLICKED, 1013, 1013, thunk}. Rows for
// plain window messages leave the code and both identifiers at 0.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, or 0 for the end of the table
    UINT nCode;    // notification code of WM_COMMAND / WM_NOTIFY entries
    UINT nID;      // first control or command identifier
    // Equal to nID in rows for a single control; only ON_COMMAND_RANGE gives it a value of its
    // own.
    UINT nLastID;  // last identifier of a range
    // Null only in the closing row that END_MESSAGE_MAP adds, so a search must test nMessage
    // before it calls this.
    AFX_PMSG pfn;
};

// One class's table and its link to the next table up the chain.
struct AFX_MSGMAP {
    // A function and not a table pointer: each table is a local static built on first call, so
    // linking to the base needs no particular initialisation order between source files.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // Points at the first row. No length is stored, so the row with nMessage 0 is the only thing
    // that ends a walk.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The static function names this class's own table, and a derived map takes its address as the
// base link, which is why it is protected. The virtual one finds the most derived table from a
// base pointer. The macro ends in private access, so members declared after it need their own
// access label.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    virtual const AFX_MSGMAP* GetMessageMap() const;                                               \
                                                                                                   \
private:

// Opens GetThisMessageMap and leaves its array initialiser unfinished, so only entry macros and
// then END_MESSAGE_MAP may follow. The thunks are written inside a member function, which lets
// them call protected and private handlers of the class. ThisClass is the name they use to cast
// the target.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

// Adds the closing row, links the table to the base class's function and closes the function that
// BEGIN_MESSAGE_MAP opened. A map with no entries is still valid, as it then holds just the
// closing row.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]};                 \
    return &map;                                                                                   \
    }

// The thunk's self pointer as the class of the table.
#define AFX_SELF static_cast<ThisClass*>(self)
// The lambda captures nothing, so it converts to the plain function pointer AFX_PMSG. The body is
// a single macro argument: a comma in it must stand inside parentheses, or the preprocessor splits
// it in two.
#define AFX_THUNK(body)                                                                            \
    [](CCmdTarget* self, [[maybe_unused]] WPARAM wParam, [[maybe_unused]] LPARAM lParam,           \
       [[maybe_unused]] LRESULT* pResult) -> BOOL { body }
// For handlers that return nothing: the result is 0 and the message counts as handled, so such a
// handler cannot pass it on by itself. pResult must point to storage, because it is written
// without a check. The target is not touched after the call.
#define AFX_VOID_THUNK(call) AFX_THUNK(call; *pResult = 0; return TRUE;)

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AFX_VOID_THUNK(AFX_SELF->memberFxn())},
// One handler serves the whole range and learns the command from the low word of wParam: with a
// range of 100 to 105 and command 103, it is called with 103.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast),                                                    \
     AFX_VOID_THUNK(AFX_SELF->memberFxn(LOWORD(wParam)))},
// The handler gets no arguments, so one shared by several controls cannot tell which of them sent
// the notification. BN_CLICKED is 0 on Windows, the same code ON_COMMAND stores, so a click entry
// and a command entry for one identifier match the same message and the earlier one wins.
#define ON_CONTROL(code, id, memberFxn)                                                            \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AFX_VOID_THUNK(AFX_SELF->memberFxn())},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// A control's own notification, reflected back to it by its parent; consumed there.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                        \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AFX_VOID_THUNK(AFX_SELF->memberFxn())},
// The handler's BOOL is returned as it is, so FALSE lets the notification go on past this control,
// unlike the plain reflect entry. The result is set to 0 first because the return ends the thunk.
// WM_REFLECT_BASE keeps these rows apart from the WM_COMMAND rows for the control's own children.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                     \
    {                                                                                              \
        WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0,                                          \
            AFX_THUNK(*pResult = 0; return AFX_SELF->memberFxn();)                                 \
    }                                                                                              \
    ,

// Notifications (WM_NOTIFY).
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {                                                                                              \
        WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id),                                           \
            AFX_THUNK(AFX_SELF->memberFxn(reinterpret_cast<NMHDR*>(lParam), pResult);              \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
// The handler also receives wParam and decides with its BOOL whether the search ends; ON_NOTIFY
// always ends it. The tooltip request from AfxWindow::FilterToolTip is sent with wParam 0 and
// carries the tool's window handle in hdr.idFrom, so the handler must identify the tool by that
// and not by its first argument.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                          \
    {                                                                                              \
        WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id),                                           \
            AFX_THUNK(return AFX_SELF->memberFxn(static_cast<UINT>(wParam),                        \
                                                 reinterpret_cast<NMHDR*>(lParam), pResult);)      \
    }                                                                                              \
    ,

// Any message, handler LRESULT f(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {                                                                                              \
        (UINT)(message), 0, 0, 0,                                                                  \
            AFX_THUNK(*pResult = AFX_SELF->memberFxn(wParam, lParam); return TRUE;)                \
    }                                                                                              \
    ,

// Standard window messages with the framework's handler names and signatures.
#define AFX_PT CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))
// The close box and Alt+F4 arrive here as SC_CLOSE. The event filter has already refused Qt's own
// close, so a handler that neither acts on the command nor passes it to the base handler leaves
// the window open.
#define ON_WM_SYSCOMMAND()                                                                         \
    {WM_SYSCOMMAND, 0, 0, 0,                                                                       \
     AFX_VOID_THUNK(AFX_SELF->OnSysCommand(static_cast<UINT>(wParam), lParam))},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->OnClose())},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->OnDestroy())},
// The low word is the width and the high word the height: 640 by 480 travels as 0x01E00280.
// Minimising arrives as SIZE_MINIMIZED with both at 0, so layout code must cope with an empty
// size.
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0, 0,                                                                             \
     AFX_VOID_THUNK(AFX_SELF->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))},
// AfxWindow::FilterPaint sends this only to plain windows and dialogs that have no retained
// picture. Once handled, Qt's own painting is skipped unless the default was asked for.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->OnPaint())},
// The handler's BOOL becomes the message result, while the thunk returns TRUE either way, so a
// FALSE from the handler does not continue the map search. CDC is only declared in this header; a
// source file using this entry needs its full definition.
#define ON_WM_ERASEBKGND()                                                                         \
    {                                                                                              \
        WM_ERASEBKGND, 0, 0, 0,                                                                    \
            AFX_THUNK(*pResult =                                                                   \
                          AFX_SELF->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));  \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
// AfxWindow::FilterDrop sends this to the top-level window even when the files land on one of its
// controls, with the drop point converted to that window's coordinates. The drop is released after
// the message returns, so the handle must not be kept.
#define ON_WM_DROPFILES()                                                                          \
    {WM_DROPFILES, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->OnDropFiles(reinterpret_cast<HDROP>(wParam)))},
// The point is in screen coordinates, unlike the mouse entries, whose point is relative to the
// widget. Both halves are read as signed, so -5 packed as 0xFFFB comes back as -5 on a monitor
// left of the primary one.
#define ON_WM_CONTEXTMENU()                                                                        \
    {WM_CONTEXTMENU, 0, 0, 0,                                                                      \
     AFX_VOID_THUNK(                                                                               \
         AFX_SELF->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), AFX_PT))},
// Both message parameters are taken by the device context and the control, so the kind of request
// comes from CtlColorKind. AfxWindow::PaintColours uses two answers: the returned brush for the
// background and the text colour left in the device context.
#define ON_WM_CTLCOLOR()                                                                           \
    {                                                                                              \
        WM_CTLCOLOR, 0, 0, 0,                                                                      \
            AFX_THUNK(*pResult = reinterpret_cast<LRESULT>(                                        \
                          AFX_SELF->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),     \
                                               CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),   \
                                               CWnd::CtlColorKind()));                             \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
// For owner-drawn buttons the structure lives on the stack of AfxWindow::PaintOwnerDrawn and its
// device context is deleted right after the message, so a handler must not keep either pointer.
#define ON_WM_DRAWITEM()                                                                           \
    {WM_DRAWITEM, 0, 0, 0,                                                                         \
     AFX_VOID_THUNK(AFX_SELF->OnDrawItem(static_cast<int>(wParam),                                 \
                                         reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))},
// The key filter sends lParam 1, which gives a repeat count of 1 and flags of 0. Ctrl+A to Ctrl+Z
// arrive as 1 to 26. Enter and Esc are not sent as characters, so they have to be handled as key
// presses.
#define ON_WM_CHAR()                                                                               \
    {WM_CHAR, 0, 0, 0,                                                                             \
     AFX_VOID_THUNK(AFX_SELF->OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))},
// Runs before the dialog keys and before WM_CHAR. A handler that does not ask for the default
// therefore also stops Esc and Enter from working the dialog, and the typed character from
// reaching an edit. Keys pressed with Alt do not come this way.
#define ON_WM_KEYDOWN()                                                                            \
    {WM_KEYDOWN, 0, 0, 0,                                                                          \
     AFX_VOID_THUNK(                                                                               \
         AFX_SELF->OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))},
// wParam holds the MK_ flags for buttons and modifier keys. On a button release the flags no
// longer include the released button, because Qt reports the buttons still held.
#define AFX_MOUSE_ENTRY(msg, fn)                                                                   \
    {msg, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->fn(static_cast<UINT>(wParam), AFX_PT))},
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
// Sent once for each tracking request: the event filter clears its flag before sending, so a
// handler that wants the next leave as well must request tracking again.
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->OnMouseLeave())},
#define ON_WM_SETFOCUS()                                                                           \
    {WM_SETFOCUS, 0, 0, 0,                                                                         \
     AFX_VOID_THUNK(AFX_SELF->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))},
#define ON_WM_KILLFOCUS()                                                                          \
    {WM_KILLFOCUS, 0, 0, 0,                                                                        \
     AFX_VOID_THUNK(AFX_SELF->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))},
#define ON_WM_TIMER()                                                                              \
    {WM_TIMER, 0, 0, 0, AFX_VOID_THUNK(AFX_SELF->OnTimer(static_cast<UINT_PTR>(wParam)))},
// The low word of lParam is the hit-test code and the high word the mouse message that caused the
// request. The handler's BOOL is the result.
#define ON_WM_SETCURSOR()                                                                          \
    {                                                                                              \
        WM_SETCURSOR, 0, 0, 0,                                                                     \
            AFX_THUNK(*pResult =                                                                   \
                          AFX_SELF->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),  \
                                                LOWORD(lParam), HIWORD(lParam));                   \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,

// ---- Command targets ----------------------------------------------------------------------
class CObject {
public:
    // Virtual, so deleting a derived object through a CObject pointer runs its own destructor.
    virtual ~CObject() = default;
};

// Root of everything that can own a message map. Thunks receive a CCmdTarget pointer and
// static_cast it to the class of the table without a check, so a table may only be run on an
// object of that class, and the inheritance must not be virtual.
class CCmdTarget : public CObject {
public:
    // Looks a command or control notification up in this object's message map chain and calls
    // its handler; returns TRUE when one handled it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, LRESULT* pResult = nullptr);
    // Looks any message up in the map chain (first entry that matches wins, derived first).
    BOOL DispatchMapMessage(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                            LRESULT* pResult);

protected:
    // Written by hand and not through DECLARE_MESSAGE_MAP, since CObject has no map to link to and
    // the chain ends at this class.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---- Windows ------------------------------------------------------------------------------
class AfxWindow; // the native window behind a CWnd (platform-internal)

// Holds one window handle and receives that window's messages. The object and the window have
// separate lifetimes: the object can exist before a window is attached and after it is destroyed.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    // Copying is ruled out because two objects would then claim the same window handle, while
    // messages go to just one of them.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Null while no window is attached. During PostNcDestroy it still holds the old handle.
    HWND m_hWnd = nullptr;
    // Reads the member directly, so the object itself must exist; null means only that it has no
    // window.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Lets a CWnd object be passed where a function takes an HWND. It applies to objects and
    // references, not to CWnd pointers.
    operator HWND() const { return m_hWnd; }

    // The CWnd attached to a window (a permanent wrapper is made for a window without one).
    static CWnd* FromHandle(HWND hWnd);
    BOOL Attach(HWND hWnd);
    HWND Detach();
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    BOOL SubclassWindow(HWND hWnd);

    // Creates a plain window (a top-level pop-up, or a child of pParent).
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // The message is handled after this returns, so anything lParam points to must outlive the
    // caller's stack frame.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Entry point for a message: AfxWindow::DispatchNative calls it for each native event it turns
    // into one. A handler may destroy the window during this call, so a caller must check that its
    // objects still exist afterwards.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the message was handled and what it answered are reported separately, because 0 is
    // also a valid answer.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Takes no arguments because it applies to the message being dispatched, so it belongs inside
    // a handler. For a native event, asking for the default is what lets Qt process the event as
    // well.
    LRESULT Default();
    // The low word of wParam is the identifier, the high word the notification code, and lParam
    // the control's handle. Esc in a dialog sends IDCANCEL with lParam 0, so a handler must not
    // assume that there is a control.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification reflected from this control's parent; TRUE when this control consumed it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The CTLCOLOR_ kind of the WM_CTLCOLOR message being dispatched.
    static UINT CtlColorKind();

    // Children and identifiers.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int nID);
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;

    // Text.
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // A return of 0 can be a real value or text that is no number; pass lpTrans to tell the two
    // apart.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;

    // State, geometry and style.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL ShowWindow(int nCmdShow);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL SetForegroundWindow();
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    void SetFont(class CFont* pFont, BOOL bRedraw = TRUE);
    class CFont* GetFont() const;
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Menus, drops, tooltips.
    CMenu* GetSystemMenu(BOOL bRevert) const;
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    // A drop consults the setting of the top-level window only, so enable it there; that covers
    // the child controls too.
    void DragAcceptFiles(BOOL bAccept = TRUE);
    // Enable this on the top-level window: the tooltip filter reads that window's setting and asks
    // it for the text of its controls, not for one of its own.
    BOOL EnableToolTips(BOOL bEnable = TRUE);

    // Dialog data exchange.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // One function serves both directions, moving data from the controls to the members or back as
    // pDX says, so each field is listed once.
    virtual void DoDataExchange(CDataExchange* pDX);

    // Handlers with default behaviour that derived maps call explicitly.
    void OnSysCommand(UINT nID, LPARAM lParam);
    // Not virtual, like the handlers around it: one of the same name in a derived class hides it
    // and is reached because the thunk casts to the class that owns the map. To get the base
    // behaviour, that handler must call CWnd::OnClose by its full name.
    void OnClose();
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDropFiles(HDROP hDropInfo);
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    // The returned brush goes back to the painting code, so an override usually calls this first
    // and replaces the brush only for the controls it wants to recolour.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnTimer(UINT_PTR nIDEvent);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    AfxWindow* GetAfxWindow() const;

protected:
    // Called before a window is attached to this object (DDX_Control, SubclassWindow).
    virtual void PreSubclassWindow() {}
    // Called when the window is destroyed, before m_hWnd is cleared.
    virtual void PostNcDestroy() {}

    // Access is private from here on. The friend declaration is not affected by that, and it gives
    // AfxWindow the protected hooks above.
    DECLARE_MESSAGE_MAP()

    friend class AfxWindow;
};

// ---- Free functions on window handles ----------------------------------------------------
// SendMessage waits for the window's thread; PostMessage queues and returns at once.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Inside CWnd and its derived classes the members of the same name hide these functions, so call
// them there with a leading ::.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The answer can be out of date at once if the window's thread destroys it meanwhile.
// AfxCallInWindowThread therefore makes the test on the user-interface thread, right before it
// runs the work.
BOOL IsWindow(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
int GetDlgCtrlID(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nID);
HWND GetParent(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCTSTR text);
int GetWindowText(HWND hWnd, LPTSTR buffer, int maxCount);
LONG GetWindowLong(HWND hWnd, int index);
LONG SetWindowLong(HWND hWnd, int index, LONG value);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL ReleaseCapture();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND GetFocus();
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
// Negative while VK_SHIFT, VK_CONTROL or VK_MENU is held (as of the input being handled).
short GetKeyState(int nVirtKey);
COLORREF GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
// Regions shape windows (only an ellipse and a rectangle are needed).
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// Takes corner coordinates, not a size: (10, 10, 110, 60) describes an area 100 wide and 50 high.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL DeleteObject(HRGN hRgn);
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Sleeps the calling thread (messages are not served meanwhile, as on Windows).
void Sleep(DWORD milliseconds);
// A 32-bit millisecond count that wraps after about 49.7 days. Subtract as DWORD to measure time:
// from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms. Comparing two readings with < fails across the
// wrap.
DWORD GetTickCount();
