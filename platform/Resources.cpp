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
std::vector<std::span<const AfxDlgTemplate>> g_dialogs;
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

void AfxRegisterDialogTemplates(const AfxDlgTemplate* templates, int count) {
    Register(g_dialogs, templates, count);
}
void AfxRegisterAcceleratorTables(const AfxAccelTable* tables, int count) {
    Register(g_accelerators, tables, count);
}
void AfxRegisterIcons(const AfxIconResource* icons, int count) {
    Register(g_icons, icons, count);
}

const AfxDlgTemplate* AfxFindDialogTemplate(UINT nID) {
    return Find(g_dialogs, nID);
}
const AfxAccelTable* AfxFindAcceleratorTable(UINT nID) {
    return Find(g_accelerators, nID);
}
QIcon AfxLoadIconResource(UINT nID) {
    const AfxIconResource* icon = Find(g_icons, nID);
    return icon ? icon->draw() : QIcon();
}
