// Platform-internal: the native window behind a CWnd, a QObject that turns Qt events into
// window messages and carries each control's own behaviour (its window procedure).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

#include "Controls.h"
#include "Wnd.h"

class QFont;
class QImage;
class CMenu;

// Qt text from the framework's UTF-8 text and back.
QString AfxQ(const char* text);
CString AfxC(const QString& text);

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

// One reader slot per thread that uses handles without the registry lock (see Wnd.cpp).
struct alignas(64) AfxFastReaderSlot {
    std::atomic<bool> taken{false};
    std::atomic<bool> busy{false};
};
constexpr int kAfxFastReaderSlots = 64;
AfxFastReaderSlot* AfxFastReaderSlots();
std::atomic<std::uint64_t>& AfxDestroyEpoch();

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

    // Worker fast paths: what BM_GETCHECK and PBM_SETPOS do, without a thread round trip.
    bool TryFastSend(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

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

    // The check state, shared with CCheckReader; check mirrors the button, fast m_fastCheck.
    const std::shared_ptr<AfxCheckState> m_checkState = std::make_shared<AfxCheckState>();
    std::atomic<int> m_pos{0};
    std::atomic<int> m_lower{0};
    std::atomic<int> m_upper{100};
    std::atomic<bool> m_posPending{false};
    bool m_fastCheck = true; // BM_GETCHECK may be answered from the mirror
    bool m_fastProgress = true;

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
    bool FilterPaint(QEvent* event);
    bool FilterDrop(QEvent* event);
    bool FilterToolTip(QEvent* event);
    bool DispatchNative(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
    void NotifyParent(UINT code);
    void ApplyProgress();
    void UpdateFastFlags();
    void StartMove(const QPoint& globalPos);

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
