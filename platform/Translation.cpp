// The translators of the Japanese texts, answering while the process's language is Japanese.
#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "Language.h"

// The build tree's catalogs, and the installed ones' place relative to the program's folder.
#ifndef QUAVIO_BUILD_TRANSLATIONS
#define QUAVIO_BUILD_TRANSLATIONS ""
#endif
#ifndef QUAVIO_TRANSLATIONS_FROM_BIN
#define QUAVIO_TRANSLATIONS_FROM_BIN "../share/quavio/translations"
#endif

namespace {
// A translator that is silent unless the process speaks Japanese: the language is the one
// rule of core/Language.h, never the toolkit's own guess, and a test may change it.
class CJapaneseTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (ProcessLanguage() != Language::Japanese)
            return QString();
        return QTranslator::translate(context, source, disambiguation, n);
    }
};

// Loads and installs one catalog; false (and nothing installed) when it cannot be read.
bool InstallJapanese(const QString& name, const QString& folder) {
    auto* t = new CJapaneseTranslator(QCoreApplication::instance());
    if (t->load(name, folder) && QCoreApplication::installTranslator(t))
        return true;
    delete t;
    return false;
}
} // namespace

QString AfxTranslationsFolder() {
    const QString env = qEnvironmentVariable("QUAVIO_TRANSLATIONS");
    if (!env.isEmpty())
        return env;
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString installed = QDir::cleanPath(
        QFileInfo(exe).dir().filePath(QStringLiteral(QUAVIO_TRANSLATIONS_FROM_BIN)));
    if (QFileInfo(installed + QStringLiteral("/quavio_ja.qm")).isFile())
        return installed;
    return QString::fromUtf8(QUAVIO_BUILD_TRANSLATIONS);
}

bool AfxInstallTranslators() {
    // The application object they were installed in (they go with it) and whether the
    // program's catalog loaded.
    static QPointer<QCoreApplication> installedIn;
    static bool found = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && installedIn != app) {
        installedIn = app;
        // Qt's first, so that the program's, installed last, is asked first.
        InstallJapanese(QStringLiteral("qt_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        found = InstallJapanese(QStringLiteral("quavio_ja"), AfxTranslationsFolder());
    }
    return found;
}
