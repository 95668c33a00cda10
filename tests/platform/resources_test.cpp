// Registered resources: a later table adds identifiers, an earlier one keeps those it has.
#include <QIcon>
#include <gtest/gtest.h>
#include <iterator>

#include "../TestSupport.h"
#include "Resources.h"
#include "TestUtil.h"

namespace {
const AfxDlgItem kOneButton[] = {
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14}};
// 102 is also the test main's form: the earlier registration is the one found.
const AfxDlgTemplate kLate[] = {
    {102, "late", "ＭＳ Ｐゴシック", 9, WS_POPUP | DS_SETFONT, 0, 0, 0, 50, 24, kOneButton, 1},
    {7301, "late", "ＭＳ Ｐゴシック", 9, WS_POPUP | DS_SETFONT, 0, 0, 0, 50, 24, kOneButton, 1},
};
const ACCEL kKeys[] = {{FVIRTKEY, VK_F1, ID_HELP}};
const AfxAccelTable kLateAccel[] = {{7302, kKeys, 1}};
QIcon None() {
    return QIcon();
}
const AfxIconResource kLateIcons[] = {{7303, None}};
} // namespace

TEST(Resources, LaterTablesAddIdentifiersAndEarlierOnesKeepTheirs) {
    EXPECT_EQ(AfxFindDialogTemplate(7301), nullptr);
    AfxRegisterDialogTemplates(kLate, static_cast<int>(std::size(kLate)));
    AfxRegisterAcceleratorTables(kLateAccel, 1);
    AfxRegisterIcons(kLateIcons, 1);
    ASSERT_NE(AfxFindDialogTemplate(102), nullptr);
    EXPECT_STREQ(AfxFindDialogTemplate(102)->caption, "Quavio");
    EXPECT_EQ(AfxFindDialogTemplate(7301), &kLate[1]);
    EXPECT_EQ(AfxFindAcceleratorTable(7302), &kLateAccel[0]);
    // An icon that draws nothing is no icon.
    EXPECT_EQ(LoadIcon(nullptr, 7303u), nullptr);
    // Nothing is registered for an empty table.
    AfxRegisterDialogTemplates(nullptr, 3);
    AfxRegisterDialogTemplates(kLate, 0);
    EXPECT_EQ(AfxFindDialogTemplate(7304), nullptr);
}

// A template kept in several languages: the process's language is found first, then a table of
// no language, then another language's.
TEST(Resources, TemplatesOfTheProcessLanguageComeFirst) {
    static const AfxDlgTemplate kNeutral[] = {
        {7311, "neutral", "ＭＳ Ｐゴシック", 9, WS_POPUP, 0, 0, 0, 50, 24, kOneButton, 1},
        {7312, "neutral", "ＭＳ Ｐゴシック", 9, WS_POPUP, 0, 0, 0, 50, 24, kOneButton, 1}};
    static const AfxDlgTemplate kJapanese[] = {
        {7311, "ja", "ＭＳ Ｐゴシック", 9, WS_POPUP, 0, 0, 0, 50, 24, kOneButton, 1},
        {7312, "ja only", "ＭＳ Ｐゴシック", 9, WS_POPUP, 0, 0, 0, 50, 24, kOneButton, 1}};
    static const AfxDlgTemplate kEnglish[] = {
        {7311, "en", "ＭＳ Ｐゴシック", 9, WS_POPUP, 0, 0, 0, 50, 24, kOneButton, 1},
        {7313, "en only", "ＭＳ Ｐゴシック", 9, WS_POPUP, 0, 0, 0, 50, 24, kOneButton, 1}};
    AfxRegisterDialogTemplates(kNeutral, 2);
    AfxRegisterDialogTemplates(kJapanese, 2, Language::Japanese);
    AfxRegisterDialogTemplates(kEnglish, 2, Language::English);
    const struct {
        Language language;
        const char *all, *neutralAndJapanese, *englishOnly;
    } rows[] = {{Language::Japanese, "ja", "ja only", "en only"},
                {Language::English, "en", "neutral", "en only"}};
    for (const auto& r : rows) {
        quavio::test::LanguageScope scope(r.language);
        EXPECT_STREQ(AfxFindDialogTemplate(7311)->caption, r.all);
        EXPECT_STREQ(AfxFindDialogTemplate(7312)->caption, r.neutralAndJapanese);
        EXPECT_STREQ(AfxFindDialogTemplate(7313)->caption, r.englishOnly);
    }
}
