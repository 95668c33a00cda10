// The default window procedure: what each class of window does with a message its map leaves
// to DefWindowProc (texts, system commands, icons, fonts, colour requests, and the buttons',
// edits', statics' and progress bars' own messages).
#include "WndImpl.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cstring>

void AfxWindow::ApplyProgress() {
    m_state->posPending.store(false);
    if (auto* p = qobject_cast<QProgressBar*>(m_widget.data()))
        p->setValue(m_state->pos.load());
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
            static_cast<QLabel*>(w)->setText((m_style & SS_NOPREFIX) ? text : AfxStripPrefix(text));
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
            return b->isCheckable() ? m_state->check.load() : 0;
        case BM_SETCHECK:
            if (b->isCheckable()) {
                b->setChecked(wParam == BST_CHECKED);
                m_state->check.store(wParam == BST_CHECKED ? 1 : 0);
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
            AfxSetStaticIcon(static_cast<QLabel*>(w), reinterpret_cast<HICON>(wParam));
            return 0;
        }
        return 0;
    case AfxKind::Progress: {
        auto* p = static_cast<QProgressBar*>(w);
        switch (message) {
        case PBM_SETPOS: {
            const int lo = m_state->lower.load(), hi = m_state->upper.load();
            const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
            const int old = m_state->pos.exchange(pos);
            p->setValue(pos);
            return old;
        }
        case PBM_GETPOS:
            return m_state->pos.load();
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            const int lo = message == PBM_SETRANGE ? static_cast<short>(LOWORD(lParam))
                                                   : static_cast<int>(wParam);
            const int hi = message == PBM_SETRANGE ? static_cast<short>(HIWORD(lParam))
                                                   : static_cast<int>(lParam);
            const LRESULT old = MAKELPARAM(static_cast<WORD>(m_state->lower.load()),
                                           static_cast<WORD>(m_state->upper.load()));
            m_state->lower.store(lo);
            m_state->upper.store(hi);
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
