// The main dialog in the process's language: its English template, window menu, file dialogs
// and messages; the status line holds every status text in either language; the manual lists
// every text of the dialog, its boxes and the result view in both languages.
#include <QFile>
#include <QFontMetrics>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "DialogHarness.h"
#include "FileDialog.h"
#include "Language.h"
#include "Menu.h"
#include "RunStatus.h"

using namespace quavio::test;

namespace {

// Runs the main dialog under a LanguageScope and compares its controls, window menu, file dialog
// titles and message boxes with fixed English strings. Hooks for file dialogs and message boxes
// record what would be shown and answer at once, so nothing waits for a user. The two tests
// outside this fixture go through Japanese and English in turn: one measures the listed status
// texts against the status line, the other looks up template and catalog texts in the manual's
// HTML.
class EnglishDialogTest : public DialogTest {
protected:
    // Declared before dlg, so English is set before the dialog is constructed and stays set until
    // after it is destroyed.
    LanguageScope english{Language::English};
    CRecordingDlg dlg;
    void SetUp() override {
        ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
        dlg.Window()->show();
    }
};

// Goes by position, so a separator keeps its place in the list as an empty string.
std::vector<std::string> MenuTexts(CMenu* menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        texts.push_back(text.str());
    }
    return texts;
}

} // namespace

TEST_F(EnglishDialogTest, ControlsAndWindowMenuSpeakEnglish) {
    EXPECT_EQ(dlg.Text(1013), "&Run");
    EXPECT_EQ(dlg.Text(1035), "&Stop");
    EXPECT_EQ(dlg.Text(1045), "Show &Graph");
    EXPECT_EQ(dlg.Text(1017), "Browse...");
    EXPECT_EQ(dlg.Text(1033), "Compute the autocorrelation (from the IFFT result)");
    EXPECT_EQ(dlg.Text(1014), "Not running");
    EXPECT_EQ(dlg.Window()->windowTitle().toStdString(), "Quavio");
    CMenu* menu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    // The empty string is the separator between the dialog's own items and the standard ones; the
    // part after a tab is the shortcut.
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"Help\tF1", "About...\tF10", "Show &Graph",
                                        "Run, reading headers and separators (&A)", "",
                                        "&Move", "Mi&nimize", "&Close\tAlt+F4"}));
}

TEST_F(EnglishDialogTest, FileDialogsHaveEnglishTitlesAndFilters) {
    std::string title, filter;
    CFileDialog::SetChooser([&](const CFileDialog& d, CString&) {
        title = d.m_ofn.lpstrTitle ? d.m_ofn.lpstrTitle : "";
        filter = d.m_strFilter.str();
        // Answers as a cancelled dialog does, so no file is chosen.
        return IDCANCEL;
    });
    const struct {
        int button;
        const char *title, *filter;
    } cases[] = {
        {1017, "Open the input data file", "Input data files (*.*)|*.*|"},
        {1018, "Save the DFT output file as", "DFT output files (*.*)|*.*|"},
        {1020, "Save the IDFT output file as", "IDFT output files (*.*)|*.*|"},
        {1022, "Save the autocorrelation output file as",
         "Autocorrelation output files (*.*)|*.*|"},
    };
    Click(dlg.W(1029));
    Click(dlg.W(1033));
    // Title and filter keep the last call's values, but the four titles differ, so a button that
    // opens no dialog fails on the stale title.
    for (const auto& c : cases) {
        Click(dlg.W(c.button));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(filter, c.filter);
    }
    // The chooser is static and holds references to title and filter, so it must go before they
    // do.
    CFileDialog::SetChooser(nullptr);
}

TEST_F(EnglishDialogTest, ATableThatNamesTheInputIsRefusedInEnglish) {
    WriteColumns(input, {{1.0, 2.0}, {2.0, 3.0}});
    std::vector<std::string> shown;
    AfxSetMessageBoxHandler([&](const char* text, UINT) {
        shown.emplace_back(text);
        return IDOK;
    });
    const struct {
        int edit;
        std::string path, text;
    } cases[] = {
        {1019, input.string(),
         "The FFT output file is the input data file.\n"
         "Nothing runs: the data file would be lost."},
        {1021, (dir.path() / "wave_FFT.d").string(),
         "The IFFT output file is the same file as the FFT output file.\n"
         "Please choose another file name."},
    };
    // Turns on the IFFT stage, whose output edit 1021 the second case types into.
    Click(dlg.W(1029));
    for (const auto& c : cases) {
        // Dropping the input again renames all the tables. Without it the second case would still
        // have the input's path in 1019 from the first case and get the first message. The typing
        // has to follow, as the drop overwrites the edits.
        DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
        Type(dlg.W(c.edit), QString::fromStdString(c.path));
        shown.clear();
        Click(dlg.W(1013));
        // Stops here if no box was shown, since shown[0] would then be out of range.
        ASSERT_EQ(shown.size(), 1u) << c.path;
        EXPECT_EQ(shown[0], c.text);
        EXPECT_FALSE(dlg.IsRunning());
    }
    AfxSetMessageBoxHandler(nullptr);
}

// Every text the status line can show, the steps' and the outcomes', is shown whole in the
// status line of the language's own template.
TEST(DialogLanguages, TheStatusLineHoldsEveryStatusText) {
    for (Language language : {Language::Japanese, Language::English}) {
        // Must precede Create, so that the dialog is built from this language's template.
        LanguageScope scope(language);
        TempDir dir;
        EnvGuard config("XDG_CONFIG_HOME", (dir.path() / "config").string());
        CFFTApp app;
        app.m_pszAppName = "quavio_test";
        app.SetRegistryKey("QUAVIO_TEST");
        CRecordingDlg dlg;
        ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
        QWidget* status = dlg.W(1014);
        std::vector<std::string> texts;
        // A new step text has to be added to this list by hand to be measured.
        for (const char* step :
             {kStatusIdle, kStatusCountLines, kStatusReadData, kStatusMean, kStatusFFTCalc,
              kStatusFFTOutput, kStatusCut, kStatusIFFTCalc, kStatusIFFTOutput, kStatusZikoCalc,
              kStatusZikoOutput})
            texts.emplace_back(Tr(step));
        // Walks the enum by number, both ends included, so it relies on consecutive values: a
        // result placed after StoppedZiko would not be measured.
        for (int r = static_cast<int>(RunResult::Normal);
             r <= static_cast<int>(RunResult::StoppedZiko); ++r)
            texts.emplace_back(RunResultText(static_cast<RunResult>(r)));
        const QFontMetrics fm(status->font());
        for (const std::string& text : texts)
            EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(text)), status->width())
                << (language == Language::English ? "English " : "Japanese ") << text;
    }
}

// The manual (both languages) lists each text of the dialog templates in its language, and each
// text of the Qt side's catalog beside its Japanese.
TEST(DialogLanguages, TheManualListsEveryTextInBothLanguages) {
    // The path starts with a slash because it is joined directly to the source directory. A file
    // that can't be opened gives an empty string, so the later lookups fail too.
    auto read = [](const char* path) {
        QFile f(QStringLiteral(QUAVIO_SOURCE_DIR) + QLatin1String(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(f.readAll());
    };
    // A text as the manual's tables write it.
    auto html = [](QString text) {
        // Line breaks become tags only after the escaping, which would otherwise escape the tags'
        // own brackets. Quotes are turned back because the manual has them plain. "Help\tF1"
        // becomes "Help F1".
        return text.toHtmlEscaped().replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    const QString manuals[] = {read("/docs/manual/en/index.html"),
                               read("/docs/manual/ja/index.html")};
    // One list for both languages, because each manual has to contain the texts of both.
    std::vector<QString> texts;
    for (Language language : {Language::Japanese, Language::English}) {
        LanguageScope scope(language);
        for (UINT id : {102u, 100u}) {
            const AfxDlgTemplate* t = AfxFindDialogTemplate(id);
            ASSERT_NE(t, nullptr);
            texts.push_back(QString::fromUtf8(t->caption));
            // Template 100 gives its caption only; template 102 also gives each item that has a
            // text.
            for (int i = 0; i < t->itemCount; ++i)
                if (*t->items[i].text && id == 102)
                    texts.push_back(QString::fromUtf8(t->items[i].text));
        }
    }
    QXmlStreamReader ts(read("/po/quavio_ja.ts"));
    // readElementText fails on a nested element, and any error makes atEnd true, so the loop ends
    // early and the check below reports it.
    while (!ts.atEnd())
        if (ts.readNext() == QXmlStreamReader::StartElement &&
            (ts.name() == QLatin1String("source") || ts.name() == QLatin1String("translation")))
            texts.push_back(ts.readElementText());
    ASSERT_FALSE(ts.hasError()) << ts.errorString().toStdString();
    for (const QString& manual : manuals)
        for (const QString& text : texts)
            EXPECT_TRUE(manual.contains(html(text))) << text.toStdString();
}
