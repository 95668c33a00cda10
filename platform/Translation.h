// The texts of the Qt side in the process's language: the program's translator and Qt's own.
#pragma once

#include <QString>

// Installs, once for each application object, the Japanese translators:
// quavio_ja.qm, the Japanese of the program's Qt texts (written in English), and Qt's own (its
// file dialogs and context menus). They answer only while the process's language
// (ProcessLanguage()) is Japanese, so under every other language the texts stay English
// whatever the toolkit guesses from the locale. Returns false when the program's catalog was
// not found (its texts then show in English).
bool AfxInstallTranslators();

// The folder holding quavio_<lang>.qm: $QUAVIO_TRANSLATIONS when set, else the installed
// share/quavio/translations beside the program's bin/ folder, else the build tree's.
QString AfxTranslationsFolder();
