// Drawing: CDC on a QPainter over a widget, an image or the screen; pens, brushes, fonts, icons.
#include "Dc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "WndImpl.h"

enum class AfxGdiKind { Pen, Brush, Font, Bitmap, Region };

class AfxGdiData {
public:
    AfxGdiKind kind;
    QColor color;
    int penStyle = PS_SOLID;
    int width = 1;
    bool noBrush = false;
    bool system = false; // a stock object: never deleted, and the platform's own colours
    QFont font;
    QImage image;
    QRegion region;
    int selected = 0;           // device contexts that have it selected
    bool deletePending = false; // deleted while selected: freed when the last one lets go
    explicit AfxGdiData(AfxGdiKind k) : kind(k) {}
};

// A device context lets go of a selected object; a deleted one is freed then.
static void Unselect(AfxGdiData*& slot) {
    if (slot && --slot->selected == 0 && slot->deletePending)
        delete slot;
    slot = nullptr;
}
static void Select(AfxGdiData*& slot, AfxGdiData* d) {
    ++d->selected;
    Unselect(slot);
    slot = d;
}

class AfxDcData {
public:
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    QImage* image = nullptr; // the picture a memory, window or screen DC paints on
    std::unique_ptr<QImage> ownImage;
    QPointer<QWidget> window; // a window DC shows its picture on this widget
    bool screen = false;      // the screen: its picture is taken when first read

    void EnsureScreenPicture() {
        if (!screen || image)
            return;
        QScreen* s = QGuiApplication::primaryScreen();
        ownImage = std::make_unique<QImage>(
            s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32)
              : QImage(1, 1, QImage::Format_RGB32));
        Begin(ownImage.get());
    }
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = COLORONCOLOR;
    QPoint current;
    AfxGdiData* pen = nullptr;
    AfxGdiData* brush = nullptr;
    AfxGdiData* font = nullptr;
    AfxGdiData* bitmap = nullptr;
    CGdiObject* penObj = nullptr;
    CGdiObject* brushObj = nullptr;
    CGdiObject* fontObj = nullptr;
    CGdiObject* bitmapObj = nullptr;

    void Begin(QImage* target) {
        End();
        image = target;
        if (image && !image->isNull()) {
            own = std::make_unique<QPainter>(image);
            painter = own.get();
        }
    }
    void End() {
        // A copy out of this picture may have ended the painter already (StretchBlt).
        if (own && own->isActive())
            own->end();
        own.reset();
        painter = nullptr;
    }
    void Flush() {
        if (!window || !image)
            return;
        AfxWindow* a = AfxWindow::FromWidget(window);
        if (!a)
            return;
        End();
        a->m_retained = std::make_unique<QImage>(*image);
        window->repaint();
        Begin(image);
    }
    ~AfxDcData() {
        End();
        Unselect(pen);
        Unselect(brush);
        Unselect(font);
        Unselect(bitmap);
    }
    QFont Font() const {
        if (font)
            return font->font;
        if (painter)
            return painter->font();
        return AfxDialogFont("MS UI Gothic", 9);
    }
};

namespace {
QColor Q(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
QRect R(LPCRECT r) {
    return QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
}
AfxGdiData* Data(HGDIOBJ h) {
    return reinterpret_cast<AfxGdiData*>(h);
}
HGDIOBJ Handle(AfxGdiData* d) {
    return reinterpret_cast<HGDIOBJ>(d);
}

// Stock objects live as long as the program; the cache owns them, so they are freed at exit.
AfxGdiData* Stock(int index) {
    static std::map<int, std::unique_ptr<AfxGdiData>> stock;
    static std::mutex lock;
    std::lock_guard g(lock);
    auto& d = stock[index];
    if (d)
        return d.get();
    if (index == NULL_BRUSH) {
        d = std::make_unique<AfxGdiData>(AfxGdiKind::Brush);
        d->noBrush = true;
    } else if (index == NULL_PEN) {
        d = std::make_unique<AfxGdiData>(AfxGdiKind::Pen);
        d->penStyle = PS_NULL;
    } else if (index == DEFAULT_GUI_FONT) {
        d = std::make_unique<AfxGdiData>(AfxGdiKind::Font);
        d->font = AfxDialogFont("MS UI Gothic", 9);
    } else {
        d = std::make_unique<AfxGdiData>(AfxGdiKind::Brush); // a system colour brush (index + 1000)
        d->color = Q(GetSysColor(index - 1000));
    }
    d->system = true;
    return d.get();
}

void ApplyPen(AfxDcData* d) {
    if (!d->painter)
        return;
    if (!d->pen) {
        d->painter->setPen(QPen(Qt::black, 1));
        return;
    }
    if (d->pen->penStyle == PS_NULL) {
        d->painter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(d->pen->color, std::max(1, d->pen->width));
    pen.setStyle(d->pen->penStyle == PS_DASH  ? Qt::DashLine
                 : d->pen->penStyle == PS_DOT ? Qt::DotLine
                                              : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    d->painter->setPen(pen);
}
void ApplyBrush(AfxDcData* d) {
    if (!d->painter)
        return;
    if (!d->brush || d->brush->noBrush)
        d->painter->setBrush(d->brush ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    else
        d->painter->setBrush(d->brush->color);
}
} // namespace

// ---- Internal helpers used by the window code -------------------------------------------------
CDC* AfxCreatePainterDC(QPainter* painter) {
    auto* dc = new CDC;
    dc->GetData()->painter = painter;
    dc->GetData()->text = RGB(0, 0, 0);
    return dc;
}
void AfxDeletePainterDC(CDC* dc) {
    delete dc;
}

COLORREF AfxBrushColor(HBRUSH brush, bool* isSystem) {
    AfxGdiData* d = Data(reinterpret_cast<HGDIOBJ>(brush));
    if (!d || d->kind != AfxGdiKind::Brush) {
        *isSystem = true;
        return 0;
    }
    *isSystem = d->system || d->noBrush;
    return RGB(d->color.red(), d->color.green(), d->color.blue());
}

HBRUSH GetSysColorBrush(int nIndex) {
    return reinterpret_cast<HBRUSH>(Handle(Stock(1000 + nIndex)));
}

HFONT AfxFontHandleOf(const QFont& font) {
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<AfxGdiData>> fonts; // freed at exit
    std::lock_guard g(lock);
    auto& d = fonts[font.key()];
    if (!d) {
        d = std::make_unique<AfxGdiData>(AfxGdiKind::Font);
        d->font = font;
        d->system = true;
    }
    return reinterpret_cast<HFONT>(Handle(d.get()));
}
const QFont* AfxFontOf(HFONT hFont) {
    AfxGdiData* d = Data(reinterpret_cast<HGDIOBJ>(hFont));
    return d && d->kind == AfxGdiKind::Font ? &d->font : nullptr;
}

// ---- GDI objects ------------------------------------------------------------------------------
CGdiObject::~CGdiObject() {
    DeleteObject();
}
AfxGdiData* CGdiObject::GetData() const {
    return Data(m_hObject);
}
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return TRUE;
}
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    DeleteObject();
    m_hObject = hObject;
    return hObject != nullptr;
}
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    auto* d = new AfxGdiData(AfxGdiKind::Pen);
    d->penStyle = nPenStyle, d->width = nWidth, d->color = Q(crColor);
    return Attach(Handle(d));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* d = new AfxGdiData(AfxGdiKind::Brush);
    d->color = Q(color);
    return reinterpret_cast<HBRUSH>(Handle(d));
}
BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    return CGdiObject::Attach(reinterpret_cast<HGDIOBJ>(::CreateSolidBrush(crColor)));
}
COLORREF CBrush::GetColor() const {
    bool system = false;
    return AfxBrushColor(*this, &system);
}
// A wrapper object per handle, kept for the life of the program (such handles are few). The
// wrapper does not own the handle: it lets go of it before it is deleted at exit.
template <typename Wrapper> struct DetachingDelete {
    void operator()(Wrapper* w) const {
        w->Detach();
        delete w;
    }
};
template <typename Wrapper, typename Handle> static Wrapper* PermanentWrapper(Handle h) {
    static std::mutex lock;
    static std::map<Handle, std::unique_ptr<Wrapper, DetachingDelete<Wrapper>>> wrappers;
    if (!h)
        return nullptr;
    std::lock_guard g(lock);
    auto& w = wrappers[h];
    if (!w) {
        w.reset(new Wrapper());
        w->m_hObject = reinterpret_cast<HGDIOBJ>(h);
    }
    return w.get();
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return PermanentWrapper<CBrush>(hBrush);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*) {
    auto* d = new AfxGdiData(AfxGdiKind::Font);
    d->font = AfxDialogFont(lpszFaceName, 9);
    d->font.setPointSizeF(nPointSize / 10.0);
    return Attach(Handle(d));
}
BOOL CFont::CreateFontIndirect(const LOGFONTA* lf) {
    if (!lf)
        return FALSE;
    auto* d = new AfxGdiData(AfxGdiKind::Font);
    d->font = AfxDialogFont(lf->lfFaceName, 9);
    if (lf->lfHeight != 0)
        d->font.setPixelSize(std::abs(static_cast<int>(lf->lfHeight)));
    d->font.setWeight(lf->lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    d->font.setItalic(lf->lfItalic != 0);
    d->font.setUnderline(lf->lfUnderline != 0);
    d->font.setStrikeOut(lf->lfStrikeOut != 0);
    return Attach(Handle(d));
}
int CFont::GetLogFont(LOGFONTA* lf) const {
    const QFont* f = AfxFontOf(*this);
    if (!f || !lf)
        return 0;
    *lf = LOGFONTA{};
    lf->lfHeight = -QFontMetrics(*f).ascent() - QFontMetrics(*f).descent();
    lf->lfWeight = f->bold() ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = f->italic(), lf->lfUnderline = f->underline(), lf->lfStrikeOut = f->strikeOut();
    std::strncpy(lf->lfFaceName, f->family().toUtf8().constData(), sizeof lf->lfFaceName - 1);
    return static_cast<int>(sizeof *lf);
}
CFont* CFont::FromHandle(HFONT hFont) {
    return PermanentWrapper<CFont>(hFont);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight) {
    auto* d = new AfxGdiData(AfxGdiKind::Bitmap);
    d->image = QImage(std::max(1, nWidth), std::max(1, nHeight), QImage::Format_RGB32);
    d->image.fill(Qt::black);
    return Attach(Handle(d));
}
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits) {
    auto* d = new AfxGdiData(AfxGdiKind::Bitmap);
    d->image = QImage(std::max(1, nWidth), std::max(1, nHeight), QImage::Format_ARGB32);
    d->image.fill(Qt::black);
    if (lpBits && nBitcount == 32)
        std::memcpy(d->image.bits(), lpBits, static_cast<size_t>(nWidth) * nHeight * 4);
    return Attach(Handle(d));
}
SIZE CBitmap::GetBitmapDimension() const {
    AfxGdiData* d = GetData();
    return d ? SIZE{d->image.width(), d->image.height()} : SIZE{};
}

BOOL DeleteObject(HGDIOBJ hObject) {
    AfxGdiData* d = Data(hObject);
    if (!d || d->system)
        return FALSE;
    if (d->selected > 0) {
        d->deletePending = true;
        return FALSE;
    }
    delete d;
    return TRUE;
}
BOOL DeleteObject(HBRUSH hBrush) {
    return DeleteObject(reinterpret_cast<HGDIOBJ>(hBrush));
}
BOOL DeleteObject(HRGN hRgn) {
    return DeleteObject(reinterpret_cast<HGDIOBJ>(hRgn));
}
HGDIOBJ GetStockObject(int nIndex) {
    return Handle(Stock(nIndex));
}

// ---- Regions ----------------------------------------------------------------------------------
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    auto* d = new AfxGdiData(AfxGdiKind::Region);
    d->region = QRegion(QRect(left, top, right - left, bottom - top), QRegion::Ellipse);
    return reinterpret_cast<HRGN>(Handle(d));
}
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* d = new AfxGdiData(AfxGdiKind::Region);
    d->region = QRegion(QRect(left, top, right - left, bottom - top));
    return reinterpret_cast<HRGN>(Handle(d));
}
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget())
        return 0;
    AfxGdiData* d = Data(reinterpret_cast<HGDIOBJ>(hRgn));
    // The window owns the region from now on. Region coordinates are those of the window;
    // the mask is set on the client area, whose origin is the window's without a frame.
    if (d && d->kind == AfxGdiKind::Region) {
        a->Widget()->setMask(d->region);
        delete d;
    } else {
        a->Widget()->clearMask();
    }
    if (bRedraw)
        a->Widget()->update();
    return 1;
}

// ---- Icons ------------------------------------------------------------------------------------
namespace {
struct AfxIconData {
    QIcon icon;
};
} // namespace

QIcon AfxIconOf(HICON hIcon) {
    return hIcon ? reinterpret_cast<AfxIconData*>(hIcon)->icon : QIcon();
}
HICON LoadIcon(HINSTANCE, UINT nID) {
    static std::mutex lock;
    static std::map<UINT, std::unique_ptr<AfxIconData>> icons; // shared, freed at exit
    std::lock_guard g(lock);
    auto& d = icons[nID];
    if (!d) {
        QIcon icon = AfxLoadIconResource(nID);
        if (icon.isNull())
            return nullptr;
        d = std::make_unique<AfxIconData>(AfxIconData{icon});
    }
    return reinterpret_cast<HICON>(d.get());
}
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName) {
    const auto v = reinterpret_cast<std::uintptr_t>(lpIconName);
    if ((v >> 16) != 0)
        return nullptr;
    return LoadIcon(hInstance, static_cast<UINT>(v));
}
BOOL DestroyIcon(HICON) {
    return TRUE;
} // loaded icons are shared, as on Windows
SIZE AfxGetIconSize(HICON hIcon) {
    const auto sizes = AfxIconOf(hIcon).availableSizes();
    if (sizes.isEmpty())
        return SIZE{};
    return SIZE{sizes.last().width(), sizes.last().height()};
}

// ---- CDC ----------------------------------------------------------------------------------------
CDC::CDC() : m_pData(new AfxDcData) {
    m_hDC = reinterpret_cast<HDC>(this);
}
CDC::~CDC() {
    delete m_pData;
}

BOOL CDC::CreateCompatibleDC(CDC*) {
    m_pData->End();
    m_pData->image = nullptr;
    return TRUE;
}
BOOL CDC::DeleteDC() {
    m_pData->End();
    m_pData->image = nullptr;
    Unselect(m_pData->pen);
    Unselect(m_pData->brush);
    Unselect(m_pData->font);
    Unselect(m_pData->bitmap);
    return TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    AfxGdiData* d = Data(hObject);
    if (!d)
        return nullptr;
    AfxGdiData* old = nullptr;
    switch (d->kind) {
    case AfxGdiKind::Pen:
        old = m_pData->pen;
        Select(m_pData->pen, d);
        ApplyPen(m_pData);
        break;
    case AfxGdiKind::Brush:
        old = m_pData->brush;
        Select(m_pData->brush, d);
        ApplyBrush(m_pData);
        break;
    case AfxGdiKind::Font:
        old = m_pData->font;
        Select(m_pData->font, d);
        if (m_pData->painter)
            m_pData->painter->setFont(d->font);
        break;
    case AfxGdiKind::Bitmap:
        old = m_pData->bitmap;
        m_pData->End();
        Select(m_pData->bitmap, d);
        m_pData->Begin(&d->image);
        break;
    case AfxGdiKind::Region:
        break;
    }
    // A handle freed when it was let go is not handed back.
    if (old && old != d && old->deletePending && old->selected == 0)
        old = nullptr;
    return Handle(old);
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (!pObject)
        return nullptr;
    AfxGdiData* d = pObject->GetData();
    CGdiObject** slot = !d                             ? nullptr
                        : d->kind == AfxGdiKind::Pen   ? &m_pData->penObj
                        : d->kind == AfxGdiKind::Brush ? &m_pData->brushObj
                        : d->kind == AfxGdiKind::Font  ? &m_pData->fontObj
                                                       : &m_pData->bitmapObj;
    SelectObject(pObject->m_hObject);
    if (!slot)
        return nullptr;
    CGdiObject* old = *slot;
    *slot = pObject;
    return old;
}
CPen* CDC::SelectObject(CPen* p) {
    return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CBrush* CDC::SelectObject(CBrush* p) {
    return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CFont* CDC::SelectObject(CFont* p) {
    return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CBitmap* CDC::SelectObject(CBitmap* p) {
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
    SelectObject(GetStockObject(nIndex));
    return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF c) {
    return std::exchange(m_pData->text, c);
}
COLORREF CDC::GetTextColor() const {
    return m_pData->text;
}
COLORREF CDC::SetBkColor(COLORREF c) {
    return std::exchange(m_pData->back, c);
}
COLORREF CDC::GetBkColor() const {
    return m_pData->back;
}
int CDC::SetBkMode(int nBkMode) {
    return std::exchange(m_pData->bkMode, nBkMode);
}
int CDC::GetBkMode() const {
    return m_pData->bkMode;
}
int CDC::SetStretchBltMode(int nStretchMode) {
    return std::exchange(m_pData->stretchMode, nStretchMode);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF clr) {
    SetBkColor(clr);
    if (m_pData->painter)
        m_pData->painter->fillRect(R(r), Q(clr));
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}
void CDC::FillRect(LPCRECT r, CBrush* pBrush) {
    AfxGdiData* d = pBrush ? pBrush->GetData() : nullptr;
    if (m_pData->painter && d && !d->noBrush)
        m_pData->painter->fillRect(R(r), d->color);
}
void CDC::FrameRect(LPCRECT r, CBrush* pBrush) {
    AfxGdiData* d = pBrush ? pBrush->GetData() : nullptr;
    if (!m_pData->painter || !d)
        return;
    const QRect q = R(r);
    QPainter* p = m_pData->painter;
    p->fillRect(QRect(q.left(), q.top(), q.width(), 1), d->color);
    p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), d->color);
    p->fillRect(QRect(q.left(), q.top(), 1, q.height()), d->color);
    p->fillRect(QRect(q.right(), q.top(), 1, q.height()), d->color);
}
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    if (!m_pData->painter)
        return FALSE;
    ApplyPen(m_pData);
    ApplyBrush(m_pData);
    m_pData->painter->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    return TRUE;
}
BOOL CDC::Rectangle(LPCRECT r) {
    return Rectangle(r->left, r->top, r->right, r->bottom);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    if (!m_pData->painter)
        return FALSE;
    ApplyPen(m_pData);
    ApplyBrush(m_pData);
    m_pData->painter->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    return TRUE;
}
CPoint CDC::MoveTo(int x, int y) {
    const QPoint old = m_pData->current;
    m_pData->current = QPoint(x, y);
    return CPoint(old.x(), old.y());
}
BOOL CDC::LineTo(int x, int y) {
    if (m_pData->painter) {
        ApplyPen(m_pData);
        m_pData->painter->drawLine(m_pData->current, QPoint(x, y));
    }
    m_pData->current = QPoint(x, y);
    return TRUE;
}
COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
    if (m_pData->painter)
        m_pData->painter->fillRect(QRect(x, y, 1, 1), Q(c));
    return c;
}
COLORREF CDC::GetPixel(int x, int y) const {
    m_pData->EnsureScreenPicture();
    if (!m_pData->image || !m_pData->image->rect().contains(x, y))
        return 0xFFFFFFFF;
    const QColor c = m_pData->image->pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
    if (!m_pData->painter)
        return;
    const QRect q = R(r);
    QPainter* p = m_pData->painter;
    p->fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), Q(tl));
    p->fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), Q(tl));
    p->fillRect(QRect(q.left() + q.width() - 1, q.top(), 1, q.height()), Q(br));
    p->fillRect(QRect(q.left(), q.top() + q.height() - 1, q.width(), 1), Q(br));
}
BOOL CDC::DrawEdge(LPRECT r, UINT nEdge, UINT) {
    const bool raised = nEdge & (BDR_RAISEDOUTER | BDR_RAISEDINNER);
    Draw3dRect(r, raised ? RGB(255, 255, 255) : RGB(128, 128, 128),
               raised ? RGB(64, 64, 64) : RGB(255, 255, 255));
    return TRUE;
}
void CDC::DrawFocusRect(LPCRECT r) {
    if (!m_pData->painter)
        return;
    m_pData->painter->save();
    m_pData->painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    m_pData->painter->setBrush(Qt::NoBrush);
    const QRect q = R(r);
    m_pData->painter->drawRect(q.adjusted(0, 0, -1, -1));
    m_pData->painter->restore();
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int nCount) {
    if (!m_pData->painter || !s)
        return FALSE;
    const QString text = QString::fromUtf8(s, nCount < 0 ? -1 : nCount);
    QPainter* p = m_pData->painter;
    p->setFont(m_pData->Font());
    const QFontMetrics fm(p->font());
    if (m_pData->bkMode == OPAQUE)
        p->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), Q(m_pData->back));
    p->setPen(Q(m_pData->text));
    p->drawText(QPoint(x, y + fm.ascent()), text);
    ApplyPen(m_pData);
    return TRUE;
}
BOOL CDC::TextOut(int x, int y, const CString& str) {
    return TextOut(x, y, str.GetString(), str.GetLength());
}
int CDC::DrawText(LPCTSTR s, int nCount, LPRECT r, UINT nFormat) {
    if (!s || !r)
        return 0;
    const QString text = QString::fromUtf8(s, nCount < 0 ? -1 : nCount);
    int flags = (nFormat & DT_CENTER)  ? Qt::AlignHCenter
                : (nFormat & DT_RIGHT) ? Qt::AlignRight
                                       : Qt::AlignLeft;
    flags |= (nFormat & DT_VCENTER)  ? Qt::AlignVCenter
             : (nFormat & DT_BOTTOM) ? Qt::AlignBottom
                                     : Qt::AlignTop;
    if (nFormat & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (nFormat & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    flags |= (nFormat & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    const QFont font = m_pData->Font();
    const QFontMetrics fm(font);
    QRect bound = fm.boundingRect(R(r), flags, text);
    if (nFormat & DT_CALCRECT) {
        r->right = r->left + bound.width();
        r->bottom = r->top + bound.height();
        return bound.height();
    }
    if (!m_pData->painter)
        return 0;
    QPainter* p = m_pData->painter;
    p->save();
    p->setFont(font);
    if (m_pData->bkMode == OPAQUE)
        p->fillRect(bound, Q(m_pData->back));
    p->setPen(Q(m_pData->text));
    if (!(nFormat & DT_NOCLIP))
        p->setClipRect(R(r));
    p->drawText(R(r), flags, text);
    p->restore();
    return bound.height();
}
int CDC::DrawText(const CString& str, LPRECT r, UINT nFormat) {
    return DrawText(str.GetString(), str.GetLength(), r, nFormat);
}
CSize CDC::GetTextExtent(LPCTSTR s, int nCount) const {
    const QFontMetrics fm(m_pData->Font());
    const QString text = QString::fromUtf8(s ? s : "", nCount < 0 ? -1 : nCount);
    return CSize(fm.horizontalAdvance(text), fm.height());
}
CSize CDC::GetTextExtent(const CString& str) const {
    return GetTextExtent(str.GetString(), str.GetLength());
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
    const SIZE s = AfxGetIconSize(hIcon);
    return DrawIconEx(x, y, hIcon, s.cx ? s.cx : 32, s.cy ? s.cy : 32);
}
BOOL CDC::DrawIconEx(int x, int y, HICON hIcon, int cx, int cy) {
    if (!m_pData->painter || !hIcon)
        return FALSE;
    m_pData->painter->drawPixmap(x, y, AfxIconOf(hIcon).pixmap(cx, cy));
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
    return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD) {
    if (src)
        src->m_pData->EnsureScreenPicture();
    m_pData->EnsureScreenPicture();
    if (!m_pData->painter || !src || !src->m_pData->image)
        return FALSE;
    QImage* from = src->m_pData->image;
    if (src->m_pData->own)
        src->m_pData->own->end(); // the source's pending drawing is in the picture first
    // COLORONCOLOR is a nearest-neighbour copy.
    m_pData->painter->setRenderHint(QPainter::SmoothPixmapTransform,
                                    m_pData->stretchMode == HALFTONE);
    m_pData->painter->drawImage(QRect(x, y, w, h), *from, QRect(xs, ys, ws, hs));
    if (src->m_pData->own)
        src->m_pData->Begin(from);
    m_pData->Flush();
    return TRUE;
}

// ---- Window and screen device contexts ------------------------------------------------------
CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    AfxWindow* a = pWnd ? pWnd->GetAfxWindow() : nullptr;
    if (a && a->Widget()) {
        m_pData->own = std::make_unique<QPainter>(a->Widget());
        m_pData->painter = m_pData->own.get();
        m_pData->painter->setFont(a->Widget()->font());
    }
}
CPaintDC::~CPaintDC() {
    m_pData->End();
}

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd) {
    AfxWindow* a = pWnd ? pWnd->GetAfxWindow() : nullptr;
    if (a && a->Widget()) {
        QWidget* w = a->Widget();
        m_pData->window = w;
        m_pData->ownImage = std::make_unique<QImage>(
            a->m_retained ? *a->m_retained
                          : w->grab().toImage().convertToFormat(QImage::Format_RGB32));
        m_pData->Begin(m_pData->ownImage.get());
        if (m_pData->painter)
            m_pData->painter->setFont(w->font());
    } else if (!pWnd) {
        // The screen: measuring text needs no picture, reading it takes one.
        m_pData->screen = true;
    }
}
CClientDC::~CClientDC() {
    m_pData->Flush();
    m_pData->End();
}

HDC GetDC(HWND hWnd) {
    auto* dc = new CClientDC(CWnd::FromHandle(hWnd));
    return dc->m_hDC;
}
int ReleaseDC(HWND, HDC hDC) {
    delete CDC::FromHandle(hDC);
    return 1;
}

// ---- Bitmaps on a given picture (DIB sections, platform/DibSection.cpp) -----------------------
HGDIOBJ AfxCreateBitmapOnImage(const QImage& image) {
    auto* d = new AfxGdiData(AfxGdiKind::Bitmap);
    d->image = image;
    return Handle(d);
}
QImage* AfxBitmapImage(HGDIOBJ hObject) {
    AfxGdiData* d = Data(hObject);
    return d && d->kind == AfxGdiKind::Bitmap ? &d->image : nullptr;
}

// ---- System colours ------------------------------------------------------------------------
COLORREF GetSysColor(int nIndex) {
    const QPalette pal = QApplication::palette();
    QColor c;
    switch (nIndex) {
    case COLOR_WINDOW:
        c = pal.color(QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
        c = pal.color(QPalette::Text);
        break;
    case COLOR_BTNFACE:
        c = pal.color(QPalette::Button);
        break;
    case COLOR_GRAYTEXT:
        c = pal.color(QPalette::Disabled, QPalette::Text);
        break;
    case COLOR_BTNTEXT:
        c = pal.color(QPalette::ButtonText);
        break;
    default:
        c = pal.color(QPalette::Window);
        break;
    }
    return RGB(c.red(), c.green(), c.blue());
}
