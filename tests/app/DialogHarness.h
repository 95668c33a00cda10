// The main dialog under the offscreen platform, driven as a user drives it: typing, clicking,
// dropping files, answering the stop question; its run's status texts recorded.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <condition_variable>
#include <mutex>

#include "../RunHarness.h"
#include "../platform/TestUtil.h"
#include "FFTApp.h"
#include "FFTDlg.h"
#include "WndImpl.h"

namespace quavio::test {

// The stop question or another box shown now, or null.
inline QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

inline void Answer(QMessageBox* box, const char* button) {
    for (QAbstractButton* b : box->buttons())
        if (b->objectName() == button)
            QTest::mouseClick(b, Qt::LeftButton);
}

// What a dialog's run tells the test: its status texts (the final one too), and a hold of its
// worker at a row of a table until the test lets it go on (the test then acts in between, as
// a user would).
class CRunRecorder : public IRunObserver {
public:
    std::vector<std::string> Statuses() {
        std::lock_guard g(m_lock);
        return m_statuses;
    }
    // Holds the worker before row `row` of the table written under status `stage` (also when
    // set while the worker is held at an earlier row).
    void HoldAt(const std::string& stage, int row) {
        std::lock_guard g(m_lock);
        m_holdStage = stage;
        m_holdRow = row;
        m_held = false;
        m_go = false;
    }
    bool Held() {
        std::lock_guard g(m_lock);
        return m_held;
    }
    void Go() {
        {
            std::lock_guard g(m_lock);
            m_go = true;
        }
        m_changed.notify_all();
    }

protected:
    ~CRunRecorder() = default;
    void OnRunStatus(const char* text) override {
        std::lock_guard g(m_lock);
        m_statuses.push_back(text);
        m_stage = text;
        m_rows = 0;
    }
    void OnRunResult(RunResult result) override { OnRunStatus(RunResultText(result)); }
    void OnRunProgress(int) override {
        std::unique_lock g(m_lock);
        if (m_stage == m_holdStage && ++m_rows == m_holdRow) {
            m_held = true;
            m_holdRow = -1; // a hold is reached once
            m_changed.wait(g, [this] { return m_go; });
            m_go = false; // a further hold waits for a Go of its own
        }
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_statuses;
    std::string m_stage;
    int m_rows = 0;
    std::string m_holdStage;
    int m_holdRow = -1;
    bool m_held = false;
    bool m_go = false;
};

// The dialog with its run recorded. The recorder is the first base: it is destroyed after the
// dialog, whose destruction ends a run in progress.
class CRecordingDlg : public CRunRecorder, public CFFTDlg {
public:
    CRecordingDlg() { WatchRun(this); }
    QWidget* W(int id) const { return AfxWindow::FromHandle(::GetDlgItem(m_hWnd, id))->Widget(); }
    QWidget* Window() const { return AfxWindow::FromHandle(m_hWnd)->Widget(); }
    std::string Text(int id) const {
        CString s;
        GetDlgItemText(id, s);
        return s.str();
    }
    bool Checked(int id) const { return SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; }
    RunResult GetRunResult() const { return FFTRun().GetRunResult(); }
};

// Typing into an edit as a user does: its text selected, then the keys.
inline void Type(QWidget* edit, const QString& keys) {
    if (auto* e = qobject_cast<QLineEdit*>(edit))
        e->selectAll();
    QTest::keyClicks(edit, keys);
}

inline void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}


// Every test of the dialog: its own settings store, and the application object that holds
// the settings record.
class DialogTest : public ::testing::Test {
protected:
    TempDir dir;
    EnvGuard config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    CFFTApp app;
    fs::path input = dir.path() / "wave.txt";

    DialogTest() {
        app.m_pszAppName = "quavio_test";
        app.SetRegistryKey("QUAVIO_TEST");
    }

    // Waits until the run is over: Execute enabled again and the outcome set.
    static bool WaitForRun(CRecordingDlg& dlg) {
        return PumpUntil([&] { return !dlg.IsRunning() && dlg.GetRunResult() != RunResult::None; });
    }
};

} // namespace quavio::test
