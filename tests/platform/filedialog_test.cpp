// File dialogs: the desktop's chooser set up for opening or saving, and the replaceable chooser.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "../TestSupport.h"
#include "TestUtil.h"

namespace {
// Finds the visible file dialog among the application's top-level windows, or gives null. DoModal
// creates the dialog itself and blocks, so the tests start a timer first and, from inside the
// modal loop, poll with this function until the dialog is up.
QFileDialog* ShownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The names the dialog's file list shows in its current folder.
QStringList ListedNames(QFileDialog* d) {
    QStringList names;
    // "listView" is the object name Qt gives the list in its own file dialog. If it is not found,
    // the result is an empty list.
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model())
        return names;
    // The root index is the folder on display, so only its direct entries are counted and not the
    // whole file system model.
    const QModelIndex root = view->rootIndex();
    for (int i = 0; i < view->model()->rowCount(root); ++i)
        names << view->model()->index(i, 0, root).data().toString();
    return names;
}
} // namespace

// "*.*" lists every file, also one without a dot in its name, and the filter shows the text
// the program gives, once.
TEST(FileDialog, StarDotStarListsEveryFileUnderTheProgramsLabel) {
    quavio::test::TempDir dir;
    for (const char* name : {"wave", "wave.txt"})
        std::ofstream(dir.path() / name) << "1\n";
    // The path ends in a slash, so it names a folder to start in and no file. The filter is a
    // label and a pattern, each closed by a bar.
    CFileDialog dlg(TRUE, nullptr, (dir.str() + "/").c_str(), OFN_HIDEREADONLY,
                    "入力データファイル(*.*)|*.*|");
    QStringList listed, labels;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return ShownFileDialog() != nullptr; }));
        QFileDialog* d = ShownFileDialog();
        // Qt reads folder contents in the background, so the list may still be empty when the
        // dialog appears. The wait gives it time to fill before the names are copied.
        PumpUntil([&] { return ListedNames(d).contains("wave.txt"); });
        listed = ListedNames(d);
        if (auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                labels << types->itemText(i);
        // Ends the modal loop so that DoModal can return; it comes last because the dialog must
        // still exist for the reads above.
        d->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The order in the view does not matter here, so the names are sorted before the comparison.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"wave", "wave.txt"}));
    EXPECT_EQ(labels, QStringList{QStringLiteral("入力データファイル(*.*)")});
}

TEST(FileDialog, SaveDialogAsksBeforeReplacingAndProposesTheName) {
    CFileDialog dlg(FALSE, nullptr, "/tmp/wave_FFT.d", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "DFT出力ファイル(*.*)|*.*|");
    // The title is read when the dialog opens, so it is set before DoModal.
    dlg.m_ofn.lpstrTitle = "DFT出力ファイル名";
    bool seen = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return ShownFileDialog() != nullptr; }));
        QFileDialog* d = ShownFileDialog();
        // The checks below run only inside the timer callback; the flag proves to the outer test
        // that the dialog was really reached.
        seen = true;
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("DFT出力ファイル名"));
        EXPECT_EQ(d->selectedFiles().value(0), QStringLiteral("/tmp/wave_FFT.d"));
        d->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(seen);
    // After a cancel the path is empty, although a name was proposed.
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

TEST(FileDialog, OpenDialogWantsAnExistingFile) {
    // The overwrite flag is passed here too, but the first argument decides: with TRUE the dialog
    // opens an existing file.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "入力データファイル(*.*)|*.*|");
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return ShownFileDialog() != nullptr; }));
        QFileDialog* d = ShownFileDialog();
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        d->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(FileDialog, ReplaceableChooserGivesThePath) {
    // The chooser takes the place of the dialog on the desktop: it sees the CFileDialog with its
    // proposed name, writes the chosen path, and its return value becomes the result of DoModal.
    CFileDialog::SetChooser([](const CFileDialog& d, CString& path) {
        path = CString(d.m_strFileName.str() + ".chosen");
        return IDOK;
    });
    CFileDialog dlg(FALSE, nullptr, "/データ/wave_ZIKO.d");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The chooser is set for the class and not for one dialog, so it is removed again before other
    // tests open theirs.
    CFileDialog::SetChooser(nullptr);
    EXPECT_EQ(dlg.GetPathName(), "/データ/wave_ZIKO.d.chosen");
    // The file name is the last part of the chosen path, including what the chooser appended.
    EXPECT_EQ(dlg.GetFileName(), "wave_ZIKO.d.chosen");
}

// Under a Japanese process language Qt's own texts are Japanese: the file dialog's labels and
// buttons and an edit's context menu. Under English they stay English, whatever the locale.
TEST(FileDialog, QtsOwnTextsFollowTheSystemLanguage) {
    struct Texts {
        QString lookIn, cancel, undo;
    };
    // Opens a dialog and an edit under the language in force at the time of the call and collects
    // their texts. Both are built anew each time, so no text is carried over from the other
    // language.
    auto shown = [] {
        Texts t;
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "入力データファイル(*.*)|*.*|");
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(PumpUntil([] { return ShownFileDialog() != nullptr; }));
            QFileDialog* d = ShownFileDialog();
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("lookInLabel")))
                t.lookIn = label->text();
            if (auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                if (QPushButton* b = box->button(QDialogButtonBox::Cancel))
                    t.cancel = b->text();
            d->reject();
        });
        dlg.DoModal();
        QLineEdit edit;
        // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
        // Its first action is Undo.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        t.undo = menu->actions().value(0)->text();
        return t;
    };
    Texts english, japanese;
    {
        // The scope object lives for the whole block, so the language holds while the widgets are
        // created and their texts are read.
        quavio::test::LanguageScope scope(Language::English);
        english = shown();
    }
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
    {
        quavio::test::LanguageScope scope(Language::Japanese);
        japanese = shown();
    }
    for (const auto& [en, jp] :
         {std::pair{english.lookIn, japanese.lookIn}, std::pair{english.cancel, japanese.cancel},
          std::pair{english.undo, japanese.undo}}) {
        // Also catches a label or button that was not found, since its text would then have stayed
        // empty.
        EXPECT_FALSE(jp.isEmpty());
        EXPECT_NE(jp, en);
        // Japanese text: characters beyond Latin.
        EXPECT_TRUE(std::any_of(jp.begin(), jp.end(), [](QChar c) { return c.unicode() > 0x3000; }))
            << jp.toStdString();
    }
}
