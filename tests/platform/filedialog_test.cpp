// File dialogs: the desktop's chooser set up for opening or saving, and the replaceable chooser.
#include <QFileDialog>
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
QFileDialog* ShownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}
} // namespace

TEST(FileDialog, SaveDialogAsksBeforeReplacingAndProposesTheName) {
    CFileDialog dlg(FALSE, nullptr, "/tmp/wave_FFT.d", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "DFT出力ファイル(*.*)|*.*|");
    dlg.m_ofn.lpstrTitle = "DFT出力ファイル名";
    bool seen = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return ShownFileDialog() != nullptr; }));
        QFileDialog* d = ShownFileDialog();
        seen = true;
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("DFT出力ファイル名"));
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("DFT出力ファイル(*.*) (*.*)")});
        EXPECT_EQ(d->selectedFiles().value(0), QStringLiteral("/tmp/wave_FFT.d"));
        d->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

TEST(FileDialog, OpenDialogWantsAnExistingFile) {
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
    CFileDialog::SetChooser([](const CFileDialog& d, CString& path) {
        path = CString(d.m_strFileName.str() + ".chosen");
        return IDOK;
    });
    CFileDialog dlg(FALSE, nullptr, "/データ/wave_ZIKO.d");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CFileDialog::SetChooser(nullptr);
    EXPECT_EQ(dlg.GetPathName(), "/データ/wave_ZIKO.d.chosen");
    EXPECT_EQ(dlg.GetFileName(), "wave_ZIKO.d.chosen");
}
