// The main dialog as a keyboard and mouse user meets it: the focus across a run, files dropped
// on its edits, the colours of edits enabled again.
#include <gtest/gtest.h>

#include <algorithm>

#include "DialogHarness.h"

using namespace quavio::test;

namespace {
// A drop from a file manager: the files' addresses as a URI list and as plain text.
void DropFromFileManager(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(QUrl::fromLocalFile(path).toString());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

class DialogInUseTest : public DialogTest {
protected:
    void SetUp() override {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 256; ++i)
            rows.push_back({i / 1000.0, (i % 7) - 3.0});
        WriteColumns(input, rows);
        ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
        Activate(dlg.Window());
    }
    // The colour at the right end of an edit's inside, where no text is drawn.
    QColor Surface(int id) {
        QWidget* w = dlg.W(id);
        return w->grab().toImage().pixelColor(w->width() - 5, w->height() / 2);
    }
    CRecordingDlg dlg;
};
} // namespace

// Execute pressed from the keyboard keeps the focus through the run: no edit takes it with its
// text selected, and Space after the run starts the next run with the same input.
TEST_F(DialogInUseTest, SpaceOnExecuteRunsAgainAndLeavesThePathAlone) {
    DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
    Type(dlg.W(1024), "2");
    Type(dlg.W(1015), "1000");
    dlg.W(1013)->setFocus(Qt::TabFocusReason);
    QWindow* window = dlg.Window()->windowHandle();
    auto* path = qobject_cast<QLineEdit*>(dlg.W(1012));
    for (size_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        dlg.HoldAt("FFT出力中", 10);
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
        EXPECT_FALSE(dlg.W(1013)->isEnabled());
        EXPECT_NE(QApplication::focusWidget(), path);
        EXPECT_FALSE(path->hasSelectedText());
        dlg.Go();
        ASSERT_TRUE(PumpUntil([&] {
            const auto st = dlg.Statuses();
            return !dlg.IsRunning() && std::count(st.begin(), st.end(), "正常終了") == long(run);
        }));
        EXPECT_EQ(dlg.Text(1014), "正常終了");
        EXPECT_EQ(QApplication::focusWidget(), dlg.W(1013)) << "the focus is back on Execute";
        EXPECT_EQ(dlg.Text(1012), input.string());
    }
}

// A file dropped on any edit is taken as a drop on the dialog: it becomes the input and names
// the tables, and no edit gets the file's address as text.
TEST_F(DialogInUseTest, FileDroppedOnAnEditIsTheInput) {
    Type(dlg.W(1015), "1000");
    for (int id : {1012, 1015, 1024, 1019, 1021, 1016, 1000, 1023}) {
        SCOPED_TRACE(id);
        const std::string base = (dir.path() / ("wave" + std::to_string(id))).string();
        DropFromFileManager(dlg.W(id), QString::fromStdString(base + ".txt"));
        EXPECT_EQ(ShownBox(), nullptr) << "no message about the field";
        EXPECT_EQ(dlg.Text(1012), base + ".txt");
        EXPECT_EQ(dlg.Text(1019), base + "_FFT.d");
        EXPECT_EQ(dlg.Text(1021), base + "_IFFT.d");
        EXPECT_EQ(dlg.Text(1023), base + "_FZIKO.d");
        EXPECT_EQ(dlg.Text(1015), "1000");
    }
}

// Unticking and ticking a stage again: its edits show the dialog colour while disabled and
// the system's white again once enabled.
TEST_F(DialogInUseTest, EditsEnabledAgainShowTheSystemColour) {
    const QColor back(220, 230, 198),
        white = QColor(GetRValue(GetSysColor(COLOR_WINDOW)), GetGValue(GetSysColor(COLOR_WINDOW)),
                       GetBValue(GetSysColor(COLOR_WINDOW)));
    struct Stage {
        int check;
        std::vector<int> edits;
    };
    for (const Stage& s : {Stage{1029, {1021, 1016, 1000}}, Stage{1033, {1023}}}) {
        for (int round = 0; round < 2; ++round) {
            for (int id : s.edits)
                EXPECT_EQ(Surface(id), back) << id << " disabled";
            Click(dlg.W(s.check));
            for (int id : s.edits)
                EXPECT_EQ(Surface(id), white) << id << " enabled";
            Click(dlg.W(s.check));
        }
    }
}
