// Controls made from a template's class names ("BUTTON", "EDIT", "STATIC",
// "msctls_progress32"): the widget of each kind, its looks as Windows draws it, its native window.
#include "WndImpl.h"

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
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Dc.h"
#include "WinApp.h"

namespace {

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
} // namespace

void AfxSetStaticIcon(QLabel* label, HICON icon) {
    const QIcon q = AfxIconOf(icon);
    const QSize size = q.availableSizes().isEmpty() ? QSize(32, 32) : q.availableSizes().last();
    label->setPixmap(q.pixmap(size));
    label->resize(size);
}

namespace {
// The controls' looks that Windows fixes and the platform style does not share:
// - a group box is an etched frame whose top line runs through the middle of the title, the
//   title on the dialog's background (the palette's window colour, which the colour request
//   sets) and nothing painted inside. The platform style puts the title above the frame and
//   shades the inside, which would hide boxes nested in it and show as a panel in a coloured
//   dialog;
// - a checkbox or radio button has a 13-pixel box and its text 4 pixels after it, with no margin
//   around: the room the templates give these texts in dialog units.
class WindowsLookStyle : public QProxyStyle {
public:
    static constexpr int kIndicator = 13;
    static constexpr int kLabelGap = 4;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return kIndicator;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return kLabelGap;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        if (type == CT_CheckBox || type == CT_RadioButton)
            return QSize(kIndicator + kLabelGap + contents.width(),
                         std::max(kIndicator, contents.height()));
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }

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

QStyle* WindowsLookStyleInstance() {
    static QPointer<WindowsLookStyle> style;
    if (!style) {
        style = new WindowsLookStyle();
        style->setParent(qApp);
    }
    return style;
}

QWidget* WithWindowsLook(QWidget* w) {
    w->setStyle(WindowsLookStyleInstance());
    return w;
}

// The widget of a control of that kind, with what its style fixes of it.
QWidget* NewControlWidget(AfxKind kind, DWORD style, QWidget* parent) {
    switch (kind) {
    case AfxKind::PushButton: {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        return b;
    }
    case AfxKind::CheckBox:
        return WithWindowsLook(new QCheckBox(parent));
    case AfxKind::RadioButton:
        return WithWindowsLook(new QRadioButton(parent));
    case AfxKind::GroupBox:
        return WithWindowsLook(new QGroupBox(parent));
    case AfxKind::Edit: {
        auto* e = new QLineEdit(parent);
        e->setFrame((style & WS_BORDER) != 0);
        e->setReadOnly((style & ES_READONLY) != 0);
        return e;
    }
    case AfxKind::Static: {
        auto* l = new QLabel(parent);
        const DWORD type = style & SS_TYPEMASK;
        l->setAlignment(Qt::AlignTop | (type == SS_CENTER  ? Qt::AlignHCenter
                                        : type == SS_RIGHT ? Qt::AlignRight
                                                           : Qt::AlignLeft));
        l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        return l;
    }
    case AfxKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        return p;
    }
    default:
        return new QWidget(parent);
    }
}
} // namespace

AfxWindow* AfxWindow::CreateControl(const char* cls, const char* text, DWORD style, int id,
                                    const QRect& rect, QWidget* parent) {
    const AfxKind kind = KindOf(cls, style);
    QWidget* w = NewControlWidget(kind, style, parent);
    auto* a = new AfxWindow(w, kind, id, style | WS_CHILD, 0);
    w->setGeometry(rect);
    // Group boxes and plain statics let the mouse through to the dialog, as on Windows.
    if (kind == AfxKind::GroupBox || (kind == AfxKind::Static && !(style & SS_NOTIFY)))
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (kind == AfxKind::Static && (style & SS_TYPEMASK) == SS_ICON) {
        const UINT iconId = static_cast<UINT>(std::atoi(text ? text : "0"));
        AfxSetStaticIcon(static_cast<QLabel*>(w), LoadIcon(AfxGetInstanceHandle(), iconId));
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
