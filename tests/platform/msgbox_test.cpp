// Message boxes: a worker's question leaves the dialog usable; the answer reaches the worker.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "../TestSupport.h"
#include "TestUtil.h"

namespace {
// A modal dialog on template 102 whose handler for button 1035 records that the click arrived.
// m_nStop is a flag, not a count: a second click would leave it at 1.
class CStopDlg : public CDialog {
public:
    CStopDlg() : CDialog(102) {}
    std::atomic<int> m_nStop{0};
    void OnStop() { m_nStop = 1; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStopDlg, CDialog)
ON_BN_CLICKED(1035, OnStop)
END_MESSAGE_MAP()

QMessageBox* ShownBox() {
    // The box is made inside AfxMessageBox, which hands out no pointer to it, so it is found among
    // the application's top-level widgets. A hidden box is passed over, which makes null mean that
    // no box is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}
QAbstractButton* ButtonNamed(QMessageBox* box, const char* name) {
    // Object names such as IDYES stay the same when the captions change with the language, so the
    // lookup works under both. A name that no button carries gives null.
    for (QAbstractButton* b : box->buttons())
        if (b->objectName() == name)
            return b;
    return nullptr;
}
} // namespace

TEST(MsgBox, WorkerQuestionLeavesStopUsableAndGetsTheAnswer) {
    const struct {
        const char* button;
        int answer;
    } rows[] = {{"IDYES", IDYES}, {"IDNO", IDNO}};
    // A fresh dialog for each row starts m_nStop at 0 again, so the second row cannot pass on the
    // first row's click.
    for (const auto& r : rows) {
        CStopDlg dlg;
        // The timer is queued before DoModal and fires in its event loop, so this body runs on the
        // UI thread with the dialog open. The captured references stay valid because DoModal is
        // still on the stack.
        QTimer::singleShot(0, [&] {
            dlg.GetDlgItem(1035)->EnableWindow(TRUE);
            // Zero stands for "no answer yet"; this works because IDYES (6) and IDNO (7) are both
            // non-zero.
            std::atomic<int> answer{0};
            // The call blocks the worker until the question is answered, while this thread goes on
            // pumping events so that the box can appear and take clicks.
            std::thread worker([&] { answer = AfxMessageBox("停止しますか？", MB_YESNO); });
            ASSERT_TRUE(PumpUntil([] { return ShownBox() != nullptr; }));
            QMessageBox* box = ShownBox();
            EXPECT_EQ(box->text(), QStringLiteral("停止しますか？"));
            // An application-modal box would block input to the dialog, and the click on Stop
            // below would not get through.
            EXPECT_EQ(box->windowModality(), Qt::NonModal);
            // Stop is clicked as a user would while the question is up.
            ClickThroughWindow(WidgetOf(dlg.GetDlgItem(1035)));
            EXPECT_EQ(dlg.m_nStop.load(), 1);
            // The click on Stop must reach the dialog without also ending the question.
            EXPECT_EQ(answer.load(), 0);
            ClickThroughWindow(ButtonNamed(box, r.button));
            // Events are pumped until the answer is in, and the thread is joined after that.
            // Joining first would stop the event loop while the worker may still depend on it.
            EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
            worker.join();
            EXPECT_EQ(answer.load(), r.answer);
            dlg.EndDialog(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
}

// The stop question is answered with a button only: Esc and a close request leave it up; it has
// no close, minimise or maximise button, belongs to the dialog (no taskbar entry of its own)
// and shows the question icon.
TEST(MsgBox, YesNoQuestionIsAnsweredOnlyByItsButtons) {
    CStopDlg dlg;
    QTimer::singleShot(0, [&] {
        std::atomic<int> answer{0};
        std::thread worker([&] { answer = AfxMessageBox("停止しますか？", MB_YESNO); });
        ASSERT_TRUE(PumpUntil([] { return ShownBox() != nullptr; }));
        QMessageBox* box = ShownBox();
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        const Qt::WindowFlags flags = box->windowFlags();
        // The hints are tested one by one so that a failure names the flag that is set, in
        // hexadecimal.
        for (Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                    Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
            EXPECT_FALSE(flags & hint) << std::hex << int(flags) << " has " << int(hint);
        // windowHandle() is null until the widget has a native window, and the next line
        // dereferences it.
        ASSERT_TRUE(box->windowHandle());
        EXPECT_EQ(box->windowHandle()->transientParent(), WidgetOf(&dlg)->windowHandle());
        // Esc and close() are the two ways round the buttons. close() returns false when the
        // widget refuses the close event.
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(box->close());
        // A dismissal could be queued rather than immediate, so events run for a while before the
        // box is checked.
        Pump(50);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(answer.load(), 0);
        ClickThroughWindow(ButtonNamed(box, "IDNO"));
        EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
        worker.join();
        EXPECT_EQ(answer.load(), IDNO);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// Under a window manager (openbox on Xvfb) the question belongs to the dialog's window (no
// taskbar entry of its own), and neither Esc nor Alt+F4 pressed on the X server ends it.
TEST(MsgBox, YesNoQuestionUnderAWindowManager) {
    // The test has two roles. With the variable set it works the dialog under X and prints what it
    // finds; without it, it starts that run and checks the printed text.
    if (getenv("QUAVIO_XVFB_CHILD")) {
        CStopDlg dlg;
        QTimer::singleShot(0, [&] {
            std::atomic<int> answer{0};
            std::thread worker([&] { answer = AfxMessageBox("停止しますか？", MB_YESNO); });
            ASSERT_TRUE(PumpUntil([] { return ShownBox() != nullptr; }));
            // QPointer turns null if the box is destroyed, so a key that did end the question is
            // reported as 0 below instead of leaving a dangling pointer.
            QPointer<QMessageBox> box = ShownBox();
            Pump(500); // managed by the window manager
            const std::string id = std::to_string(box->winId());
            std::printf("%s",
                        quavio::test::RunCapture("xprop -id " + id + " WM_TRANSIENT_FOR").c_str());
            for (const char* key : {"Escape", "alt+F4"}) {
                // The key goes in through the X server, so the window manager gets to act on
                // Alt+F4, which a key event made inside Qt would bypass.
                quavio::test::RunCapture("xdotool windowactivate --sync " + id + " key " + key);
                Pump(300);
                std::printf("[%s leaves it up %d]\n", key, box && box->isVisible() && answer == 0);
            }
            // If a key has already ended the question there is no button left to click, and the
            // printed lines carry the failure to the outer run.
            if (box)
                ClickThroughWindow(ButtonNamed(box, "IDYES"));
            PumpUntil([&] { return answer.load() != 0; });
            worker.join();
            std::printf("[answer %d]\n", answer.load());
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        return;
    }
    const std::string out = quavio::test::RunThisTestUnderX(
        "MsgBox.YesNoQuestionUnderAWindowManager", "1280x1024x24", true);
    EXPECT_NE(out.find("WM_TRANSIENT_FOR(WINDOW): window id"), std::string::npos) << out;
    EXPECT_NE(out.find("[Escape leaves it up 1]"), std::string::npos) << out;
    EXPECT_NE(out.find("[alt+F4 leaves it up 1]"), std::string::npos) << out;
    // 6 is the value of IDYES, the button clicked at the end of the inner run.
    EXPECT_NE(out.find("[answer 6]"), std::string::npos) << out;
}

TEST(MsgBox, HandlerAnswersBoxesOnTheCallingThread) {
    std::vector<std::pair<std::string, UINT>> seen;
    // The handler gives IDNO even to the MB_OK box, an answer that box has no button for, so
    // getting IDNO back shows that it came from the handler.
    AfxSetMessageBoxHandler([&](const char* text, UINT type) {
        seen.emplace_back(text, type);
        return IDNO;
    });
    EXPECT_EQ(AfxMessageBox("停止しますか？", MB_YESNO), IDNO);
    int fromWorker = 0;
    // No event loop runs during this join, so a box passed to the UI thread would hang here. The
    // join also orders the worker's write to seen before the reads below.
    std::thread([&] { fromWorker = AfxMessageBox("x", MB_OK); }).join();
    // The handler refers to a local vector, so it is removed before the test returns.
    AfxSetMessageBoxHandler(nullptr);
    EXPECT_EQ(fromWorker, IDNO);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "停止しますか？");
    EXPECT_EQ(seen[0].second, MB_YESNO);
}

TEST(MsgBox, UiThreadBoxIsModalAndAnswered) {
    // AfxMessageBox blocks this thread in an event loop of its own, and the timer fires inside it.
    // The click is what lets the call return.
    QTimer::singleShot(50, [] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        ButtonNamed(box, "IDOK")->click();
    });
    EXPECT_EQ(AfxMessageBox("数値を入力してください。"), IDOK);
}

// The buttons speak the process's language: the stop question's はい/いいえ under Japanese,
// Yes/No under English (a Cancel beside them likewise).
TEST(MsgBox, ButtonCaptionsFollowTheLanguage) {
    const struct {
        Language language;
        const char *yes, *no, *cancel;
    } rows[] = {{Language::Japanese, "はい(&Y)", "いいえ(&N)", "キャンセル"},
                {Language::English, "&Yes", "&No", "Cancel"}};
    for (const auto& r : rows) {
        // The scope covers the whole AfxMessageBox call, so the box is both built and inspected
        // under the row's language.
        quavio::test::LanguageScope scope(r.language);
        QTimer::singleShot(50, [&] {
            QMessageBox* box = ShownBox();
            ASSERT_NE(box, nullptr);
            // The expected captions include the & that marks the shortcut letter, since text()
            // returns it unrendered.
            EXPECT_EQ(ButtonNamed(box, "IDYES")->text().toStdString(), r.yes);
            EXPECT_EQ(ButtonNamed(box, "IDNO")->text().toStdString(), r.no);
            EXPECT_EQ(ButtonNamed(box, "IDCANCEL")->text().toStdString(), r.cancel);
            ButtonNamed(box, "IDNO")->click();
        });
        EXPECT_EQ(AfxMessageBox("?", MB_YESNOCANCEL), IDNO);
    }
}
