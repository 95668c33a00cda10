// Dialogs: built from templates in dialog units, the modal loop, the dialog's default handling.
#include "Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Translation.h"
#include "WinApp.h"
#include "WndImpl.h"

namespace {
// Multiplies in 64 bits, then divides with rounding to nearest, halves going away from zero:
// MulDiv(7, 6, 4) is (42 + 2) / 4 = 11, and MulDiv(-7, 6, 4) is -11. The divisor must be positive;
// the callers here pass 4 and 8.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}
// Dialogs currently inside DoModal, innermost last. The pointers are not owned; DoModal adds its
// dialog and takes it out again on every way out.
std::vector<CDialog*>& ModalStack() {
    static std::vector<CDialog*> stack;
    return stack;
}
} // namespace

void AfxInitPlatform() {
    static bool done = false;
    // AfxDialogFont calls this each time it builds a font, so repeated calls must cost nothing.
    if (done)
        return;
    done = true;
    // The Windows Japanese UI fonts are substituted by the IPA Gothic fonts of the set-up.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), QStringLiteral("IPAPGothic"));
}

// A null or empty name falls back to "MS Shell Dlg", and a size of 0 or less to 9 points. The
// substitutions must be registered first, because the size correction below looks them up.
QFont AfxDialogFont(const char* fontName, int pointSize) {
    AfxInitPlatform();
    QFont font(AfxQ(fontName && *fontName ? fontName : "MS Shell Dlg"));
    const int points = pointSize > 0 ? pointSize : 9;
    // IPA Gothic is larger than the Windows Japanese fonts at the same size (its line is 13
    // pixels at 9 points, theirs 12). At 11/12 of the size it has their line height, and every
    // text of the templates fits the box they give it in dialog units.
    const bool substituted =
        QFont::substitute(font.family()).startsWith(QLatin1String("ipa"), Qt::CaseInsensitive);
    // The scaled size is usually a fraction, for example 9 points become 8.25, so the
    // floating-point setter is needed.
    font.setPointSizeF(substituted ? points * 11.0 / 12.0 : points);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

SIZE AfxGetDialogBaseUnits(const char* fontName, int pointSize) {
    const QFontMetrics fm(AfxDialogFont(fontName, pointSize));
    // Dividing the width of 52 letters by 26 gives twice the average, and (n + 1) / 2 then rounds
    // it. A width of 338 gives 13, then 7, for an average of 6.5.
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return SIZE{(width / 26 + 1) / 2, fm.height()};
}

// Each of the four values is scaled on its own, so right and bottom may hold either edges or a
// width and height. With base units 6 x 12, the values {10, 8, 50, 14} become {15, 12, 75, 21}.
RECT AfxDialogUnitsToPixels(const AfxDlgTemplate& tmpl, RECT du) {
    const SIZE base = AfxGetDialogBaseUnits(tmpl.fontName, tmpl.pointSize);
    return RECT{MulDiv(du.left, base.cx, 4), MulDiv(du.top, base.cy, 8),
                MulDiv(du.right, base.cx, 4), MulDiv(du.bottom, base.cy, 8)};
}

// Picks the owner for a modal dialog that has no parent window: the innermost visible modal
// dialog, then the main window, then whatever window is active, which may be null. The dialog
// being created is already on the stack but has no visible widget yet, so the search passes over
// it.
QWidget* AfxOwnerWidget() {
    for (auto it = ModalStack().rbegin(); it != ModalStack().rend(); ++it)
        if (AfxWindow* a = (*it)->GetAfxWindow(); a && a->Widget() && a->Widget()->isVisible())
            return a->Widget();
    if (CWnd* main = AfxGetMainWnd())
        if (AfxWindow* a = main->GetAfxWindow(); a && a->Widget())
            return a->Widget();
    return QApplication::activeWindow();
}

// ---- CDialog ----------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Destroying the window here, while the object is still a CDialog, lets virtual calls made on the
// way reach CDialog's overrides. In the base destructor they would end in CWnd.
CDialog::~CDialog() {
    if (m_hWnd)
        DestroyWindow();
}

// Should a text still not fit its box with the substitute font, a one-line label or checkbox
// grows to the right instead of cutting its text, but only up to the next control beside it,
// the frame of the group box it sits in and the dialog's edge. Left and top edges stay where
// the dialog units put them.
static void WidenToFitText(AfxWindow* control, const std::vector<AfxWindow*>& all,
                           int dialogWidth) {
    QWidget* w = control ? control->Widget() : nullptr;
    // Labels, checkboxes and radio buttons qualify. Push buttons and group boxes are also
    // button-like, so they have to be ruled out by name.
    if (!w || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) ||
        qobject_cast<QPushButton*>(w) || control->m_kind == AfxKind::GroupBox)
        return;
    const QFontMetrics fm(w->font());
    // A box at least two text lines high can show its text on several lines, so its width is left
    // alone.
    if (w->height() >= 2 * fm.height())
        return;
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        needed = fm.horizontalAdvance(label->text());
    } else {
        // The size hint counts the check mark or radio circle and its spacing as well as the text.
        needed = static_cast<QAbstractButton*>(w)->sizeHint().width();
    }
    if (needed <= w->width())
        return;
    const QRect r = w->geometry();
    // The limit shrinks as neighbours are found. It depends on their left edges and on group box
    // frames, none of which this function moves, so the order in which controls are widened does
    // not matter.
    int limit = dialogWidth;
    for (AfxWindow* other : all) {
        const QRect o = other->Widget() ? other->Widget()->geometry() : QRect();
        if (other == control || o.isNull())
            continue;
        if (other->m_kind == AfxKind::GroupBox && o.contains(r.topLeft()))
            limit = std::min(limit, o.right() - 2); // inside its frame line
        else if (o.left() > r.left() && o.top() <= r.bottom() && o.bottom() >= r.top())
            limit = std::min(limit, o.left()); // up to the control beside it
    }
    // With left edge 20, width 60, needed width 90 and a neighbour at 100, the result is min(90,
    // 80) = 80. The outer max keeps a control from shrinking when the limit is already less than
    // its present width.
    w->resize(std::max(w->width(), std::min(needed, limit - r.left())), w->height());
}

// Shared by Create and DoModal. It builds the window hidden, adds and adjusts the controls, places
// it, runs OnInitDialog, and then shows it and sets the focus. FALSE means an unknown template, no
// QApplication, or a window destroyed during OnInitDialog.
BOOL CDialog::CreateFromTemplate(CWnd* pParent, bool modal) {
    const AfxDlgTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
    if (!t || !qApp)
        return FALSE;
    AfxInitPlatform();
    AfxInstallTranslators();
    // WS_CHILD counts only when the parent really has a window; otherwise the dialog becomes a
    // top-level one.
    const bool child = (t->style & WS_CHILD) && pParent && pParent->GetAfxWindow();
    QWidget* owner = nullptr;
    if (child) {
        owner = pParent->GetAfxWindow()->Widget();
    } else if (pParent && pParent->GetAfxWindow()) {
        // A top-level dialog is owned by the parent's top-level window, while a child dialog sits
        // directly in the parent's own widget.
        owner = pParent->GetAfxWindow()->Widget()->window();
    } else if (modal) {
        owner = AfxOwnerWidget();
    }
    if (owner && owner->window() == nullptr)
        owner = nullptr;
    // CustomizeWindowHint switches off Qt's default title bar buttons, so the template's style
    // bits below decide which ones appear.
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Dialog | Qt::CustomizeWindowHint;
    if (!child) {
        if (t->style & WS_CAPTION)
            flags |= Qt::WindowTitleHint;
        else
            flags |= Qt::FramelessWindowHint;
        if (t->style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (t->style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (t->style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    auto* widget = new QWidget(owner, flags);
    widget->setFont(AfxDialogFont(t->fontName, t->pointSize));
    // A child dialog uses its template number as control identifier, a top-level one uses 0.
    // WS_VISIBLE is kept out of the style because the widget is still hidden at this point.
    auto* a = new AfxWindow(widget, AfxKind::Dialog, child ? static_cast<int>(m_nIDTemplate) : 0,
                            t->style & ~WS_VISIBLE, t->exStyle);
    a->m_ownsWidget = true;
    a->Attach(this);
    widget->setWindowTitle(AfxQ(t->caption));
    // Size goes in as right and bottom, so the result holds the position in left and top and the
    // width and height in right and bottom.
    const RECT client = AfxDialogUnitsToPixels(*t, RECT{t->x, t->y, t->cx, t->cy});
    if (t->style & WS_THICKFRAME)
        widget->resize(client.right, client.bottom);
    else
        widget->setFixedSize(client.right, client.bottom);
    std::vector<AfxWindow*> controls;
    for (int i = 0; i < t->itemCount; ++i) {
        const AfxDlgItem& item = t->items[i];
        const RECT r = AfxDialogUnitsToPixels(*t, RECT{item.x, item.y, item.cx, item.cy});
        controls.push_back(
            AfxWindow::CreateControl(item.cls, item.text, item.style | WS_VISIBLE, item.id,
                                     QRect(r.left, r.top, r.right, r.bottom), widget));
    }
    // A second pass, because widening one control needs the positions of all the others.
    for (AfxWindow* control : controls)
        WidenToFitText(control, controls, client.right);
    // A dialog placed at 0, 0 is centred over its owner or the screen.
    if (!child) {
        if (client.left == 0 && client.top == 0) {
            const QRect area = owner ? owner->window()->frameGeometry()
                                     : (QGuiApplication::primaryScreen()
                                            ? QGuiApplication::primaryScreen()->availableGeometry()
                                            : QRect(0, 0, 800, 600));
            // On an 800 x 600 area at 0, 0 the centre is (399, 299), so a 300 x 200 dialog goes to
            // (249, 199).
            widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
        } else {
            widget->move(client.left, client.top);
        }
    } else {
        widget->move(client.left, client.top);
    }
    // Must be cleared before OnInitDialog, which may itself call EndDialog; the show step below
    // and DoModal both test the flag afterwards.
    m_bEnded = false;
    // Keeps the handle so that a window destroyed inside OnInitDialog can be detected. In that
    // case the widget pointer must not be used again.
    HWND self = m_hWnd;
    // WM_INITDIALOG; TRUE asks for the focus on the first tab stop.
    const BOOL focus = OnInitDialog();
    if (!::IsWindow(self))
        return FALSE;
    // A modal dialog is shown even if its template lacks WS_VISIBLE. One that ended itself in
    // OnInitDialog stays hidden.
    if ((t->style & WS_VISIBLE || modal) && !m_bEnded) {
        // Other windows of the program take no input while a modal dialog is up.
        if (modal && !child)
            widget->setWindowModality(Qt::ApplicationModal);
        // Qt applies a change of modality when a window is shown, so the modality has to be set
        // before this call.
        widget->show();
        if (!child)
            widget->activateWindow();
    }
    // FALSE from OnInitDialog means that it placed the focus itself, which must not be overridden.
    if (focus) {
        // The first control that takes the focus by Tab (an icon or a label does not).
        for (QWidget* w = widget->nextInFocusChain(); w && w != widget; w = w->nextInFocusChain()) {
            // The focus chain is a ring through the whole top-level window, so for a child dialog
            // it also passes widgets outside it. isHidden tests the control's own state and
            // therefore works even if the dialog has not been shown.
            if (widget->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                !w->isHidden()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return TRUE;
}

// A null parent keeps the one given to the constructor.
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateFromTemplate(m_pParentWnd, false);
}

// Returns the value given to EndDialog, or -1 if the window could not be created or the loop
// stopped without EndDialog.
INT_PTR CDialog::DoModal() {
    if (!qApp)
        return -1;
    m_nModalResult = -1;
    m_bInModal = true;
    ModalStack().push_back(this);
    // Cleans up on every exit, exceptions included. It removes this dialog by value rather than
    // popping the last entry, so other entries stay in place. The CDialog object must outlive the
    // call.
    struct Pop {
        CDialog* d;
        ~Pop() {
            auto& s = ModalStack();
            s.erase(std::remove(s.begin(), s.end(), d), s.end());
            d->m_bInModal = false;
        }
    } pop{this};
    if (!CreateFromTemplate(m_pParentWnd, true))
        return -1;
    // If OnInitDialog already ended the dialog, the loop must not start: EndDialog found no loop
    // to quit then, and nothing would stop this one.
    if (!m_bEnded) {
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

// Does not destroy the window. It stores the result, stops the loop and hides the widget, so the
// calling handler can still use the controls; DoModal destroys the window once the loop has
// returned. A modeless dialog is merely hidden.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = true;
    if (m_pLoop)
        static_cast<QEventLoop*>(m_pLoop)->quit();
    if (AfxWindow* a = GetAfxWindow(); a && a->Widget())
        a->Widget()->hide();
}

// Copies the member values into the controls. The TRUE result makes CreateFromTemplate focus the
// first tab stop.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}
void CDialog::OnOK() {
    // When the exchange fails, the dialog stays open so that the entry can be corrected.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}
// Skips UpdateData, so edits still in the controls are not copied to the members.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, LRESULT* pResult) {
    // Commands the dialog does not handle go on to the application object.
    if (CWnd::OnCmdMsg(nID, nCode, pResult))
        return TRUE;
    // Plain commands have code 0. Control notifications with other codes stop here instead of
    // reaching the application.
    if (nCode != 0)
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pResult);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    AfxWindow* a = GetAfxWindow();
    // A WM_CLOSE that matches the message recorded in m_native goes on to the base class; any
    // other is turned into Cancel.
    if (a && message == WM_CLOSE && !(a->m_native && a->m_native->message == message)) {
        // The dialog manager turns a close request into the Cancel command.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        // Returning without the base handling leaves the decision to OnCancel, so an override can
        // keep the dialog open.
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CDialog::NextDlgCtrl() const {
    // Moves the focus only if it is already on a control inside this dialog.
    if (AfxWindow* a = GetAfxWindow(); a && a->Widget())
        if (QWidget* f = QApplication::focusWidget(); f && a->Widget()->isAncestorOf(f))
            f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl)
        pWndCtrl->SetFocus();
}
// The low word is the button's identifier, the high word a fixed mark. Without a default button
// IDOK is reported; 0 means that the dialog has no window.
DWORD CDialog::GetDefID() const {
    AfxWindow* a = GetAfxWindow();
    if (!a || !a->Widget())
        return 0;
    for (QPushButton* b : a->Widget()->findChildren<QPushButton*>())
        if (AfxWindow* bw = AfxWindow::FromWidget(b);
            bw && (bw->m_style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return MAKELONG(static_cast<WORD>(bw->m_id), 0x534B);
    return MAKELONG(IDOK, 0x534B);
}
// Gives the matching push button the default style and turns the others back into plain ones,
// which is what GetDefID searches for.
void CDialog::SetDefID(UINT nID) {
    AfxWindow* a = GetAfxWindow();
    if (!a || !a->Widget())
        return;
    for (QPushButton* b : a->Widget()->findChildren<QPushButton*>())
        if (AfxWindow* bw = AfxWindow::FromWidget(b); bw && bw->m_kind == AfxKind::PushButton) {
            const DWORD type = bw->m_id == static_cast<int>(nID) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            // Owner-drawn is a value of the same type field, so writing a new type would lose it.
            if ((bw->m_style & BS_TYPEMASK) != BS_OWNERDRAW)
                bw->m_style = (bw->m_style & ~BS_TYPEMASK) | type;
        }
}

// Leaves the rectangle unchanged if the template is unknown.
void CDialog::MapDialogRect(LPRECT lpRect) const {
    const AfxDlgTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
    if (t)
        *lpRect = AfxDialogUnitsToPixels(*t, *lpRect);
}
