// The program's dialog templates as laid out with the substitute font, in Japanese and in
// English: every text fits its box, no control crosses another or a frame it does not sit in.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>
#include <vector>

#include "../TestSupport.h"
#include "Dialog.h"
#include "Language.h"
#include "UiTestUtil.h"
#include "WndImpl.h"

using quavio::test::LanguageScope;

namespace {
struct Placed {
    int id;
    QString text;
    QRect rect;
    bool group;
};

std::vector<Placed> ControlsOf(CDialog& dlg) {
    std::vector<Placed> out;
    for (AfxWindow* a : AfxWindow::FromHandle(dlg.m_hWnd)->m_children)
        out.push_back({a->m_id, a->Widget()->property("afxText").toString(),
                       a->Widget()->geometry(), a->m_kind == AfxKind::GroupBox});
    return out;
}

std::string Name(const Placed& p) {
    std::ostringstream s;
    s << p.id << " \"" << p.text.toStdString() << "\" (" << p.rect.x() << "," << p.rect.y() << " "
      << p.rect.width() << "x" << p.rect.height() << ")";
    return s.str();
}

// The room a text takes in its control as the control draws it (a checkbox's box included).
int NeededWidth(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->pixmap().isNull() ? QFontMetrics(w->font()).horizontalAdvance(label->text())
                                        : 0;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QGroupBox*>(w))
        return 0;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->sizeHint().width();
    return 0;
}
} // namespace

class TemplateLayout : public ::testing::TestWithParam<std::tuple<UINT, Language>> {
protected:
    UINT Id() const { return std::get<0>(GetParam()); }
    LanguageScope language{std::get<1>(GetParam())};
};

// No two controls overlap, except a group box with what it frames; what lies in a group box
// lies wholly inside its frame; no control leaves the dialog.
TEST_P(TemplateLayout, ControlsNeverCrossEachOtherOrAFrame) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(Id()));
    const QRect client = WidgetOf(&dlg)->rect();
    const std::vector<Placed> controls = ControlsOf(dlg);
    ASSERT_GT(controls.size(), 3u);
    for (const Placed& a : controls) {
        EXPECT_TRUE(client.contains(a.rect)) << Name(a) << " leaves the dialog";
        for (const Placed& b : controls) {
            if (&a == &b || !a.rect.intersects(b.rect))
                continue;
            if (a.group && a.rect.contains(b.rect.topLeft())) {
                // Inside the frame line (two pixels wide) of its group box.
                EXPECT_TRUE(a.rect.adjusted(2, 0, -2, -2).contains(b.rect))
                    << Name(b) << " crosses the frame of " << Name(a);
            } else if (!(b.group && b.rect.contains(a.rect.topLeft())) && &a < &b) {
                ADD_FAILURE() << Name(a) << " and " << Name(b) << " overlap";
            }
        }
    }
}

// Every label's and checkbox's text is shown whole in the box the template gives it in dialog
// units, so that nothing needs to grow over its neighbours.
TEST_P(TemplateLayout, EveryTextFitsItsDialogUnitBox) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(Id()));
    const AfxDlgTemplate* t = AfxFindDialogTemplate(Id());
    ASSERT_TRUE(t);
    // The controls in creation order, the template's order.
    const std::vector<AfxWindow*>& children = AfxWindow::FromHandle(dlg.m_hWnd)->m_children;
    ASSERT_EQ(children.size(), static_cast<size_t>(t->itemCount));
    for (int i = 0; i < t->itemCount; ++i) {
        const AfxDlgItem& item = t->items[i];
        const RECT box = AfxDialogUnitsToPixels(*t, RECT{item.x, item.y, item.cx, item.cy});
        EXPECT_LE(NeededWidth(children[i]->Widget()), box.right) // the width
            << item.id << " \"" << item.text << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateLayout,
                         ::testing::Combine(::testing::Values(102u, 100u),
                                            ::testing::Values(Language::Japanese,
                                                              Language::English)));

// The English templates are the Japanese ones in other words and places: the same controls
// (identifier, class, style) in the same order, so that the dialog's code finds what it
// expects; every control has a text where its Japanese twin has one, and no Japanese is left.
TEST(TemplateLanguages, EnglishTemplatesHoldTheJapaneseControls) {
    for (UINT id : {102u, 100u}) {
        const AfxDlgTemplate* ja = nullptr;
        const AfxDlgTemplate* en = nullptr;
        {
            LanguageScope scope(Language::Japanese);
            ja = AfxFindDialogTemplate(id);
        }
        {
            LanguageScope scope(Language::English);
            en = AfxFindDialogTemplate(id);
        }
        ASSERT_TRUE(ja && en) << id;
        EXPECT_NE(ja, en) << id;
        EXPECT_EQ(ja->style, en->style) << id;
        EXPECT_EQ(ja->exStyle, en->exStyle) << id;
        ASSERT_EQ(ja->itemCount, en->itemCount) << id;
        auto japanese = [](const char* text) {
            return QString::fromUtf8(text).contains(QRegularExpression("[\\x{3000}-\\x{9fff}]"));
        };
        EXPECT_FALSE(japanese(en->caption)) << id;
        for (int i = 0; i < ja->itemCount; ++i) {
            const AfxDlgItem &a = ja->items[i], &b = en->items[i];
            EXPECT_EQ(a.id, b.id) << id << " item " << i;
            EXPECT_STREQ(a.cls, b.cls) << id << " item " << i;
            EXPECT_EQ(a.style, b.style) << id << " item " << i;
            EXPECT_EQ(*a.text == '\0', *b.text == '\0') << id << " item " << i << " " << b.text;
            EXPECT_FALSE(japanese(b.text)) << id << " item " << i << " " << b.text;
        }
    }
}
