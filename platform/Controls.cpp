// Controls: the window procedures of buttons, checkboxes, group boxes, edits, statics, progress.
#include "Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QWindow>
#include <cstring>

#include "Dc.h"
#include "WinApp.h"
#include "WndImpl.h"

QIcon AfxIconOf(HICON hIcon);
QPoint AfxLastMousePos();
HFONT AfxFontHandleOf(const QFont& font);
const QFont* AfxFontOf(HFONT hFont);

namespace {
// A static's text without its mnemonic markers ("&&" is one "&").
QString StripPrefix(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

AfxKind KindOf(const char* cls, DWORD style) {
    if (std::strcmp(cls, "BUTTON") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return AfxKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return AfxKind::RadioButton;
        case BS_GROUPBOX:
            return AfxKind::GroupBox;
        default:
            return AfxKind::PushButton;
        }
    }
    if (std::strcmp(cls, "EDIT") == 0)
        return AfxKind::Edit;
    if (std::strcmp(cls, "STATIC") == 0)
        return AfxKind::Static;
    if (std::strcmp(cls, "msctls_progress32") == 0)
        return AfxKind::Progress;
    return AfxKind::Window;
}

void SetStaticIcon(QLabel* label, HICON icon) {
    const QIcon q = AfxIconOf(icon);
    const QSize size = q.availableSizes().isEmpty() ? QSize(32, 32) : q.availableSizes().last();
    label->setPixmap(q.pixmap(size));
    label->resize(size);
}
} // namespace

namespace {
// A group box as Windows draws it: an etched frame whose top line runs through the middle of
// the title, the title on the dialog's background (the palette's window colour, which the colour
// request sets) and nothing painted inside. The platform style puts the title above the frame and
// shades the inside, which would hide boxes nested in it and show as a panel in a coloured dialog.
class GroupBoxStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QFontMetrics fm(widget ? widget->font() : painter->font());
        const QRect r = option->rect;
        const int top = fm.height() / 2;
        const QRect frame(r.left(), r.top() + top, r.width() - 2, r.height() - top - 2);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(option->palette.color(QPalette::Mid));
        painter->drawRect(frame);
        painter->setPen(option->palette.color(QPalette::Light));
        painter->drawRect(frame.translated(1, 1));
        if (!box->text.isEmpty()) {
            const int gap = fm.horizontalAdvance(QLatin1Char(' ')) / 2 + 1;
            const QRect title(r.left() + fm.averageCharWidth() + 1, r.top(),
                              fm.horizontalAdvance(box->text) + 2 * gap, fm.height());
            painter->fillRect(title, option->palette.color(QPalette::Window));
            const bool enabled = option->state & State_Enabled;
            painter->setPen(option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                                  QPalette::WindowText));
            painter->drawText(title, Qt::AlignCenter | Qt::TextShowMnemonic, box->text);
        }
        painter->restore();
    }
};

QStyle* GroupBoxStyleInstance() {
    static QPointer<GroupBoxStyle> style;
    if (!style) {
        style = new GroupBoxStyle();
        style->setParent(qApp);
    }
    return style;
}
} // namespace

AfxWindow* AfxWindow::CreateControl(const char* cls, const char* text, DWORD style, int id,
                                    const QRect& rect, QWidget* parent) {
    const AfxKind kind = KindOf(cls, style);
    QWidget* w = nullptr;
    switch (kind) {
    case AfxKind::PushButton: {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        w = b;
        break;
    }
    case AfxKind::CheckBox:
        w = new QCheckBox(parent);
        break;
    case AfxKind::RadioButton:
        w = new QRadioButton(parent);
        break;
    case AfxKind::GroupBox:
        w = new QGroupBox(parent);
        w->setStyle(GroupBoxStyleInstance());
        break;
    case AfxKind::Edit: {
        auto* e = new QLineEdit(parent);
        e->setFrame((style & WS_BORDER) != 0);
        e->setReadOnly((style & ES_READONLY) != 0);
        w = e;
        break;
    }
    case AfxKind::Static: {
        auto* l = new QLabel(parent);
        const DWORD type = style & SS_TYPEMASK;
        l->setAlignment(Qt::AlignTop | (type == SS_CENTER  ? Qt::AlignHCenter
                                        : type == SS_RIGHT ? Qt::AlignRight
                                                           : Qt::AlignLeft));
        l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        w = l;
        break;
    }
    case AfxKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
        break;
    }
    default:
        w = new QWidget(parent);
        break;
    }
    auto* a = new AfxWindow(w, kind, id, style | WS_CHILD, 0);
    w->setGeometry(rect);
    // Group boxes and plain statics let the mouse through to the dialog, as on Windows.
    if (kind == AfxKind::GroupBox || (kind == AfxKind::Static && !(style & SS_NOTIFY)))
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (kind == AfxKind::Static && (style & SS_TYPEMASK) == SS_ICON) {
        const UINT iconId = static_cast<UINT>(std::atoi(text ? text : "0"));
        SetStaticIcon(static_cast<QLabel*>(w), LoadIcon(AfxGetInstanceHandle(), iconId));
    } else if (text && *text) {
        a->DefProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    if (kind != AfxKind::Static && kind != AfxKind::GroupBox && kind != AfxKind::Progress)
        w->setFocusPolicy((style & WS_TABSTOP) || kind == AfxKind::Edit ? Qt::StrongFocus
                                                                        : Qt::ClickFocus);
    else
        w->setFocusPolicy(Qt::NoFocus);
    w->setEnabled(!(style & WS_DISABLED));
    if (kind == AfxKind::GroupBox)
        w->lower();
    w->setVisible(true);
    return a;
}

// The style bits that change how a window looks.
void AfxApplyStyle(AfxWindow* a, DWORD oldStyle) {
    QWidget* w = a->Widget();
    if (!w)
        return;
    const DWORD s = a->m_style;
    if ((oldStyle ^ s) & WS_DISABLED)
        w->setEnabled(!(s & WS_DISABLED));
    if (((oldStyle ^ s) & WS_VISIBLE) && !w->isWindow())
        w->setVisible((s & WS_VISIBLE) != 0);
    if (w->isWindow() && ((oldStyle ^ s) & WS_CAPTION)) {
        const bool visible = w->isVisible();
        // Qt drops the frameless hint while any title-bar button hint is set: without a
        // caption the window has none of them.
        Qt::WindowFlags f = w->windowFlags();
        const Qt::WindowFlags titleBar = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                         Qt::WindowContextHelpButtonHint;
        if (s & WS_CAPTION) {
            f &= ~Qt::FramelessWindowHint;
            f |= Qt::WindowTitleHint;
            if (s & WS_SYSMENU)
                f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        } else {
            f &= ~titleBar;
            f |= Qt::FramelessWindowHint;
        }
        w->setWindowFlags(f);
        if (visible)
            w->show();
    }
    w->update();
}

void AfxWindow::ApplyProgress() {
    m_posPending.store(false);
    if (auto* p = qobject_cast<QProgressBar*>(m_widget.data()))
        p->setValue(m_pos.load());
}

LRESULT AfxWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_native && m_native->message == message) {
        // A message made from a Qt event: Qt's own handling of the event is the default.
        m_native->defaulted = true;
        return 0;
    }
    QWidget* w = m_widget;
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT: {
        const QString text = AfxQ(reinterpret_cast<const char*>(lParam));
        w->setProperty("afxText", text);
        switch (m_kind) {
        case AfxKind::PushButton:
        case AfxKind::CheckBox:
        case AfxKind::RadioButton:
            static_cast<QAbstractButton*>(w)->setText(text);
            break;
        case AfxKind::GroupBox:
            static_cast<QGroupBox*>(w)->setTitle(text);
            break;
        case AfxKind::Edit:
            static_cast<QLineEdit*>(w)->setText(text);
            break;
        case AfxKind::Static:
            static_cast<QLabel*>(w)->setText((m_style & SS_NOPREFIX) ? text : StripPrefix(text));
            break;
        default:
            w->setWindowTitle(text);
            break;
        }
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        QString text;
        if (m_kind == AfxKind::Edit)
            text = static_cast<QLineEdit*>(w)->text();
        else if (m_kind == AfxKind::Window || m_kind == AfxKind::Dialog)
            text = w->windowTitle();
        else
            text = w->property("afxText").toString();
        const QByteArray bytes = text.toUtf8();
        if (message == WM_GETTEXTLENGTH)
            return bytes.size();
        auto* buffer = reinterpret_cast<char*>(lParam);
        const int max = static_cast<int>(wParam);
        if (!buffer || max <= 0)
            return 0;
        int n = std::min<int>(bytes.size(), max - 1);
        while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n; // never cut a character in two
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
        buffer[n] = '\0';
        return n;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Send(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            w->window()->showMinimized();
            break;
        case SC_MAXIMIZE:
            w->window()->showMaximized();
            break;
        case SC_RESTORE:
            w->window()->showNormal();
            break;
        case SC_MOVE:
            StartMove(QCursor::pos());
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        if (m_kind == AfxKind::Window)
            Wnd()->DestroyWindow();
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            StartMove(AfxLastMousePos());
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? m_iconBig : m_iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (w->isWindow()) {
            QIcon icon;
            for (HICON h : {m_iconBig, m_iconSmall})
                for (const QSize& s : AfxIconOf(h).availableSizes())
                    icon.addPixmap(AfxIconOf(h).pixmap(s));
            w->setWindowIcon(icon);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? m_iconBig : m_iconSmall);
    case WM_CONTEXTMENU:
        // A child passes the request on to its parent.
        if (!w->isWindow() && m_kind != AfxKind::Edit)
            if (AfxWindow* p = FromWidget(w->parentWidget()))
                return p->Send(WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        if (const QFont* f = AfxFontOf(reinterpret_cast<HFONT>(wParam)))
            w->setFont(*f);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(AfxFontHandleOf(w->font()));
    case WM_CHAR:
        if (m_kind == AfxKind::Edit) {
            auto* e = static_cast<QLineEdit*>(w);
            if (wParam == VK_BACK)
                e->backspace();
            else if (wParam >= 32 && !e->isReadOnly())
                e->insert(QString(QChar(static_cast<char32_t>(wParam))));
        }
        return 0;
    default:
        break;
    }
    switch (m_kind) {
    case AfxKind::CheckBox:
    case AfxKind::RadioButton:
    case AfxKind::PushButton: {
        auto* b = static_cast<QAbstractButton*>(w);
        switch (message) {
        case BM_GETCHECK:
            return b->isCheckable() ? m_checkState->check.load() : 0;
        case BM_SETCHECK:
            if (b->isCheckable()) {
                b->setChecked(wParam == BST_CHECKED);
                m_checkState->check.store(wParam == BST_CHECKED ? 1 : 0);
            }
            return 0;
        case BM_GETSTATE:
            return (b->isCheckable() && b->isChecked() ? BST_CHECKED : 0) | (b->isDown() ? 4 : 0) |
                   (b->hasFocus() ? 8 : 0);
        case BM_SETSTATE:
            b->setDown(wParam != 0);
            return 0;
        case BM_CLICK:
            if (b->isEnabled())
                b->click();
            return 0;
        case BM_SETSTYLE:
            m_style = (m_style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
            if (lParam)
                w->update();
            return 0;
        case BM_SETIMAGE: {
            const QIcon icon = AfxIconOf(reinterpret_cast<HICON>(lParam));
            b->setIcon(icon);
            if (!icon.availableSizes().isEmpty())
                b->setIconSize(icon.availableSizes().last());
            return 0;
        }
        default:
            return 0;
        }
    }
    case AfxKind::Edit: {
        auto* e = static_cast<QLineEdit*>(w);
        switch (message) {
        case EM_SETSEL: {
            const int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0)
                e->deselect();
            else if (end < 0 || end > e->text().size())
                e->setSelection(start, static_cast<int>(e->text().size()) - start);
            else
                e->setSelection(start, end - start);
            return 0;
        }
        case EM_LIMITTEXT:
            e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_SETREADONLY:
            e->setReadOnly(wParam != 0);
            return TRUE;
        default:
            return 0;
        }
    }
    case AfxKind::Static:
        if (message == STM_SETICON) {
            SetStaticIcon(static_cast<QLabel*>(w), reinterpret_cast<HICON>(wParam));
            return 0;
        }
        return 0;
    case AfxKind::Progress: {
        auto* p = static_cast<QProgressBar*>(w);
        switch (message) {
        case PBM_SETPOS: {
            const int lo = m_lower.load(), hi = m_upper.load();
            const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
            const int old = m_pos.exchange(pos);
            p->setValue(pos);
            return old;
        }
        case PBM_GETPOS:
            return m_pos.load();
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            const int lo = message == PBM_SETRANGE ? static_cast<short>(LOWORD(lParam))
                                                   : static_cast<int>(wParam);
            const int hi = message == PBM_SETRANGE ? static_cast<short>(HIWORD(lParam))
                                                   : static_cast<int>(lParam);
            const LRESULT old =
                MAKELPARAM(static_cast<WORD>(m_lower.load()), static_cast<WORD>(m_upper.load()));
            m_lower.store(lo);
            m_upper.store(hi);
            p->setRange(lo, hi);
            return old;
        }
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

// ---- The control classes --------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CEdit, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CProgressCtrl, CWnd)
END_MESSAGE_MAP()

static BOOL CreateChild(CWnd* self, const char* cls, LPCTSTR text, DWORD style, const RECT& r,
                        CWnd* parent, UINT id) {
    AfxWindow* p = parent ? parent->GetAfxWindow() : nullptr;
    if (!p)
        return FALSE;
    AfxWindow* a = AfxWindow::CreateControl(
        cls, text, style, static_cast<int>(id),
        QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), p->Widget());
    a->m_ownsWidget = true;
    a->Attach(self);
    if (!(style & WS_VISIBLE))
        a->Widget()->hide();
    return TRUE;
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateChild(this, "BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const {
    return static_cast<int>(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
UINT CButton::GetState() const {
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
UINT CButton::GetButtonStyle() const {
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    SendMessage(BM_SETSTYLE, nStyle, bRedraw);
}
HICON CButton::SetIcon(HICON hIcon) {
    SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(hIcon));
    return hIcon;
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateChild(this, "EDIT", "", dwStyle, rect, pParentWnd, nID);
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}
void CEdit::LimitText(int nChars) {
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateChild(this, "STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
HICON CStatic::SetIcon(HICON hIcon) {
    SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon));
    return hIcon;
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateChild(this, "msctls_progress32", "", dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
int CProgressCtrl::SetPos(int nPos) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos)));
}
int CProgressCtrl::GetPos() const {
    return static_cast<int>(SendMessage(PBM_GETPOS));
}
