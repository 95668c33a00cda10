// Shared by the toolkit tests: the platform tests' helpers, the locale, the window menu chooser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "../platform/TestUtil.h"

// Japanese or English system for the lifetime of the object: the locale alone, no LANGUAGE.
struct LocaleScope {
    quavio::test::EnvGuard language, all, messages, lang;
    explicit LocaleScope(const char* locale)
        : language("LANGUAGE", {}), all("LC_ALL", std::optional<std::string>(locale)),
          messages("LC_MESSAGES", {}), lang("LANG", {}) {}
};

// Answers pop-up menus with a fixed choice and keeps what each showed.
struct MenuChooserScope {
    std::vector<std::vector<AfxMenuItemInfo>> shown;
    std::vector<POINT> at;
    explicit MenuChooserScope(UINT pick) {
        AfxSetMenuChooser([this, pick](const std::vector<AfxMenuItemInfo>& items, POINT pt) {
            shown.push_back(items);
            at.push_back(pt);
            return pick;
        });
    }
    ~MenuChooserScope() { AfxSetMenuChooser(nullptr); }
    MenuChooserScope(const MenuChooserScope&) = delete;
    MenuChooserScope& operator=(const MenuChooserScope&) = delete;
};
