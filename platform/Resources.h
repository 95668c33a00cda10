// The program's resources (dialog templates, accelerator tables, icons), handed to the platform
// layer at start-up: the layer carries none of its own.
#pragma once

#include "Dialog.h"
#include "Language.h"
#include "WinApp.h"

class QIcon;

// An icon resource: its identifier and the function that draws it (all its sizes).
struct AfxIconResource {
    UINT id;
    QIcon (*draw)();
};

// Adds tables to those the lookups search; a table stays registered for the process's life,
// so it must be static. An identifier registered twice is found in the earlier table.
void AfxRegisterDialogTemplates(const AfxDlgTemplate* templates, int count);
// Templates of one language, as Windows keeps a resource in several languages: while the
// process speaks that language (ProcessLanguage()) they are found before every other table;
// otherwise after the tables of no language.
void AfxRegisterDialogTemplates(const AfxDlgTemplate* templates, int count, Language language);
void AfxRegisterAcceleratorTables(const AfxAccelTable* tables, int count);
void AfxRegisterIcons(const AfxIconResource* icons, int count);
