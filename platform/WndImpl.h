// Platform-internal: the native window behind a CWnd (a QObject that turns Qt events into
// window messages and carries each control's own behaviour, its window procedure), and every
// other declaration the layer's files share among themselves. The window's registry and
// lifetime are in WndImpl.cpp, its event filter in WndEvents.cpp, its default procedure in
// DefWndProc.cpp and the creation of controls in ControlCreate.cpp.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Controls.h"
#include "DropFiles.h"
#include "Wnd.h"

class QFont;
class QIcon;
class QImage;
class QLabel;
class QPainter;
class CDC;
class CMenu;

// Qt text from the framework's UTF-8 text and back.
QString AfxQ(const char* text);
CString AfxC(const QString& text);
// A text without its mnemonic markers ("&&" is one "&"), as statics and tooltips show it.
QString AfxStripPrefix(const QString& text);

enum class AfxKind {
    Window,
    Dialog,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Edit,
    Static,
    Progress
};

class AfxWindow : public QObject {
public:
    AfxWindow(QWidget* widget, AfxKind kind, int id, DWORD style, DWORD exStyle);
    ~AfxWindow() override;

    static AfxWindow* FromHandle(HWND hWnd);        // validated; null for a dead handle
    static AfxWindow* FromWidget(const QWidget* w); // the window of a widget, or null
    HWND Handle() const { return reinterpret_cast<HWND>(const_cast<AfxWindow*>(this)); }

    // Creates a control widget of a template class ("BUTTON", "EDIT", ...) under parent.
    static AfxWindow* CreateControl(const char* cls, const char* text, DWORD style, int id,
                                    const QRect& rect, QWidget* parent);

    QWidget* Widget() const { return m_widget; }
    CWnd* Wnd(); // the attached CWnd (a permanent default one if none)
    CWnd* AttachedWnd() const { return m_wnd.load(); }
    void Attach(CWnd* pWnd); // pWnd becomes the window's CWnd
    void Detach(CWnd* pWnd); // pWnd goes away; the default CWnd takes over

    // Dispatches a message on this (the owning) thread through the attached CWnd.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    // The control's own handling of a message (what DefWindowProc does for its class).
    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The child windows in creation order, for GetDlgItem from any thread (registry lock).
    std::vector<AfxWindow*> m_children;
    AfxWindow* m_parent = nullptr;

    AfxKind m_kind;
    int m_id;
    DWORD m_style;
    DWORD m_exStyle;
    bool m_acceptFiles = false;
    bool m_toolTips = false;
    bool m_trackLeave = false;
    bool m_destroying = false;
    bool m_ownsWidget = false; // created by CWnd::CreateEx/CDialog: deleted by DestroyWindow
    HICON m_iconBig = nullptr;
    HICON m_iconSmall = nullptr;
    std::unique_ptr<CMenu> m_sysMenu;
    CMenu* m_menu = nullptr;
    std::unique_ptr<QImage> m_retained; // what CClientDC drew outside painting
    // A top-level window's control that had the focus when it was disabled (AfxEnableWidget).
    QPointer<QWidget> m_disabledFocus;

    // The checkbox's and progress bar's state, shared with the threads that read and set it
    // without a thread trip (SendMessage's fast answers, CCheckReader).
    const std::shared_ptr<AfxControlState> m_state = std::make_shared<AfxControlState>();

    // Shows the progress position of m_state (queued by a worker's new position).
    void ApplyProgress();
    // Moves the top-level window with the mouse from globalPos on (SC_MOVE, a caption drag).
    void StartMove(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The message being made from a Qt event; DefProc marks it so Qt handles the event.
    struct NativeScope {
        UINT message;
        bool defaulted = false;
    };
    NativeScope* m_native = nullptr;

private:
    bool FilterMouse(QEvent* event);
    bool FilterKey(QEvent* event);
    bool FilterSystemKey(UINT vk, bool alt, bool plain, AfxWindow* topWnd);
    bool FilterDialogKey(UINT vk, AfxWindow* topWnd);
    bool FilterPaint(QEvent* event);
    bool PaintOwnerDrawn();
    void PaintColours();
    bool FilterDrop(QEvent* event);
    bool FilterToolTip(QEvent* event);
    bool DispatchNative(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
    void NotifyParent(UINT code);
    void UpdateFastFlags();

    QPointer<QWidget> m_widget;
    std::atomic<CWnd*> m_wnd{nullptr}; // read by workers (FromHandle)
    std::unique_ptr<CWnd> m_defaultWnd;
    std::vector<std::unique_ptr<CWnd>> m_retiredWnds;
    bool m_moving = false;
    QPoint m_moveStartCursor;
    QPoint m_moveStartWindow;

    friend class CWnd;
};

// The dialog font with the Windows font substitutions applied.
QFont AfxDialogFont(const char* fontName, int pointSize);
// Installs the font substitutions and other one-time settings of the platform.
void AfxInitPlatform();
// The top-level window to own boxes and dialogs: the active modal dialog, else the main window.
QWidget* AfxOwnerWidget();

// ---- The registry of live windows (WndImpl.cpp) ---------------------------------------------
// Held shared while a handle from another thread is used, unique while a window comes or goes.
std::shared_mutex& AfxWindowsLock();
// Whether w is a live window; the caller holds AfxWindowsLock().
bool AfxIsLiveWindowLocked(const AfxWindow* w);

// ---- Input state (Input.cpp) ----------------------------------------------------------------
// Records the modifiers of the latest key or mouse event, for GetKeyState.
void AfxNoteKeyModifiers(Qt::KeyboardModifiers mods);
// Records where the mouse was at the latest mouse event; AfxLastMousePos returns it (the
// cursor's position before any mouse event).
void AfxNoteMousePos(QPoint global);
QPoint AfxLastMousePos();

// ---- Control creation (ControlCreate.cpp) ---------------------------------------------------
// Shows an icon in a static control, which takes the icon's size.
void AfxSetStaticIcon(QLabel* label, HICON icon);

// ---- Styles (Controls.cpp) ------------------------------------------------------------------
// Shows the style bits of a that changed from oldStyle (enabled, visible, caption).
void AfxApplyStyle(AfxWindow* a, DWORD oldStyle);
// Enables or disables a control's widget; the focus stays where Windows keeps it (see there).
void AfxEnableWidget(QWidget* w, bool enable);

// ---- Drawing (Dc.cpp) -----------------------------------------------------------------------
// A device context drawing with painter (a paint event's), and its release.
CDC* AfxCreatePainterDC(QPainter* painter);
void AfxDeletePainterDC(CDC* dc);
// A brush's colour; isSystem tells whether it is a system colour brush.
COLORREF AfxBrushColor(HBRUSH brush, bool* isSystem);
// The font object of a Qt font and back (null for an unknown handle).
HFONT AfxFontHandleOf(const QFont& font);
const QFont* AfxFontOf(HFONT hFont);
// The picture of an icon handle (null icon for none).
QIcon AfxIconOf(HICON hIcon);
// A bitmap object over an image, and the image of a bitmap object (null for another object).
HGDIOBJ AfxCreateBitmapOnImage(const QImage& image);
QImage* AfxBitmapImage(HGDIOBJ hObject);

// ---- Resources (Resources.cpp) --------------------------------------------------------------
// The registered icon of an identifier, drawn (null icon for an unknown one).
QIcon AfxLoadIconResource(UINT nID);

// ---- Dropped files (DropFiles.cpp) and the system menu (Menu.cpp) ---------------------------
// A drop handle for names dropped at pt, and its release if no handler took it.
HDROP AfxCreateDrop(const std::vector<std::string>& names, POINT pt);
void AfxReleaseDropIfPending(HDROP hDrop);
// Shows the system menu of the top-level window at a screen position.
void AfxShowSystemMenu(AfxWindow* top, QPoint globalPos);
