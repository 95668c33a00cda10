// The registered resource tables and the lookups of a template, an accelerator table or an icon.
#include "Resources.h"

#include <QIcon>
#include <mutex>
#include <span>
#include <vector>

#include "WndImpl.h"

namespace {
// Registration happens before the first window, lookups mostly on the UI thread: one lock.
std::mutex g_lock;
// Each dialog table with its language, or -1 for a table of no language.
std::vector<std::pair<std::span<const AfxDlgTemplate>, int>> g_dialogs;
std::vector<std::span<const AfxAccelTable>> g_accelerators;
std::vector<std::span<const AfxIconResource>> g_icons;

template <typename T>
void Register(std::vector<std::span<const T>>& tables, const T* first, int count) {
    if (!first || count <= 0)
        return;
    std::lock_guard g(g_lock);
    tables.emplace_back(first, static_cast<std::size_t>(count));
}

template <typename T> const T* Find(const std::vector<std::span<const T>>& tables, UINT nID) {
    std::lock_guard g(g_lock);
    for (const auto& table : tables)
        for (const T& entry : table)
            if (entry.id == nID)
                return &entry;
    return nullptr;
}
} // namespace

namespace {
void RegisterDialogs(const AfxDlgTemplate* templates, int count, int language) {
    if (!templates || count <= 0)
        return;
    std::lock_guard g(g_lock);
    g_dialogs.emplace_back(std::span(templates, static_cast<std::size_t>(count)), language);
}
} // namespace

void AfxRegisterDialogTemplates(const AfxDlgTemplate* templates, int count) {
    RegisterDialogs(templates, count, -1);
}
void AfxRegisterDialogTemplates(const AfxDlgTemplate* templates, int count, Language language) {
    RegisterDialogs(templates, count, static_cast<int>(language));
}
void AfxRegisterAcceleratorTables(const AfxAccelTable* tables, int count) {
    Register(g_accelerators, tables, count);
}
void AfxRegisterIcons(const AfxIconResource* icons, int count) {
    Register(g_icons, icons, count);
}

const AfxDlgTemplate* AfxFindDialogTemplate(UINT nID) {
    const int spoken = static_cast<int>(ProcessLanguage());
    std::lock_guard g(g_lock);
    // The process's language first, then no language, then any other.
    for (int rank : {0, 1, 2})
        for (const auto& [table, language] : g_dialogs) {
            if ((language == spoken ? 0 : language < 0 ? 1 : 2) != rank)
                continue;
            for (const AfxDlgTemplate& entry : table)
                if (entry.id == nID)
                    return &entry;
        }
    return nullptr;
}
const AfxAccelTable* AfxFindAcceleratorTable(UINT nID) {
    return Find(g_accelerators, nID);
}
QIcon AfxLoadIconResource(UINT nID) {
    const AfxIconResource* icon = Find(g_icons, nID);
    return icon ? icon->draw() : QIcon();
}
