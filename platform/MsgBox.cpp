// Message boxes: modal on the UI thread; from a worker, shown without disabling the dialog.
#include "MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "QueuedCall.h"
#include "WinApp.h"
#include "WndImpl.h"

namespace {
// A button's caption in the process's language.
QString Text(const char* english) {
    return QCoreApplication::translate("AfxMessageBox", english);
}
std::mutex g_handlerLock;
AfxMessageBoxHandler g_handler;

// The boxes shown for workers that still wait for their answer (UI thread only).
std::vector<QPointer<QMessageBox>>& WorkerBoxes() {
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

// A box whose buttons are its only answers when it has no cancel answer (Yes/No): Esc and a
// close request leave it up, as the system's box has no close button then.
class CAnswerBox : public QMessageBox {
public:
    CAnswerBox(Icon icon, const QString& title, const QString& text, QWidget* owner,
               bool needsButton)
        : QMessageBox(icon, title, text, NoButton, owner), m_needsButton(needsButton) {}

    // Never minimised, maximised or shown in the taskbar on its own: a dialog of its owner.
    // (A change of modality sets the window flags anew, so they follow it.)
    void SetModality(Qt::WindowModality modality) {
        setWindowModality(modality);
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (!m_needsButton)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (m_needsButton && e->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (m_needsButton) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    const bool m_needsButton;
};

// The icon a box without one gets, by its buttons: a question for Yes/No, else a warning.
UINT WithDefaultIcon(UINT type) {
    if (type & MB_ICONMASK)
        return type;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return type | MB_ICONQUESTION;
    case MB_OK:
    case MB_OKCANCEL:
        return type | MB_ICONEXCLAMATION;
    default:
        return type;
    }
}

CAnswerBox* MakeBox(const char* text, UINT type, QWidget* owner, Qt::WindowModality modality) {
    type = WithDefaultIcon(type);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QString title = AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxQ(AfxGetApp()->m_pszAppName)
                                                             : QApplication::applicationName();
    auto* box = new CAnswerBox(icon, title, AfxQ(text), owner, (type & MB_TYPEMASK) == MB_YESNO);
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole)->setObjectName("IDOK");
        box->setEscapeButton(box->addButton(Text(QT_TRANSLATE_NOOP("AfxMessageBox", "Cancel")),
                                            QMessageBox::RejectRole));
        box->escapeButton()->setObjectName("IDCANCEL");
        break;
    case MB_YESNOCANCEL:
        box->addButton(Text(QT_TRANSLATE_NOOP("AfxMessageBox", "&Yes")), QMessageBox::YesRole)
            ->setObjectName("IDYES");
        box->addButton(Text(QT_TRANSLATE_NOOP("AfxMessageBox", "&No")), QMessageBox::NoRole)
            ->setObjectName("IDNO");
        box->setEscapeButton(box->addButton(Text(QT_TRANSLATE_NOOP("AfxMessageBox", "Cancel")),
                                            QMessageBox::RejectRole));
        box->escapeButton()->setObjectName("IDCANCEL");
        break;
    case MB_YESNO:
        box->addButton(Text(QT_TRANSLATE_NOOP("AfxMessageBox", "&Yes")), QMessageBox::YesRole)
            ->setObjectName("IDYES");
        box->addButton(Text(QT_TRANSLATE_NOOP("AfxMessageBox", "&No")), QMessageBox::NoRole)
            ->setObjectName("IDNO");
        break;
    default:
        box->setEscapeButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        box->escapeButton()->setObjectName("IDOK");
        break;
    }
    box->setObjectName(QStringLiteral("AfxMessageBox"));
    box->SetModality(modality);
    return box;
}

int AnswerOf(QMessageBox* box, UINT type) {
    QAbstractButton* b = box->clickedButton();
    const QString name = b ? b->objectName() : QString();
    if (name == "IDYES")
        return IDYES;
    if (name == "IDNO")
        return IDNO;
    if (name == "IDCANCEL")
        return IDCANCEL;
    if (name == "IDOK")
        return IDOK;
    // Closed without a button: the box's cancel answer.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OK:
        return IDOK;
    default:
        return IDCANCEL;
    }
}
} // namespace

void AfxSetMessageBoxHandler(AfxMessageBoxHandler handler) {
    std::lock_guard g(g_handlerLock);
    g_handler = std::move(handler);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    AfxMessageBoxHandler handler;
    {
        std::lock_guard g(g_handlerLock);
        handler = g_handler;
    }
    if (handler)
        return handler(lpszText ? lpszText : "", nType);
    if (!qApp)
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
    const CString text(lpszText ? lpszText : "");
    if (AfxIsUiThread()) {
        QMessageBox* box = MakeBox(text, nType, AfxOwnerWidget(), Qt::ApplicationModal);
        box->exec();
        const int answer = AnswerOf(box, nType);
        delete box;
        return answer;
    }
    // From a worker: a non-modal box on the UI thread; the worker waits for the answer while
    // the dialog behind the box stays usable.
    struct Pending {
        std::mutex lock;
        std::condition_variable answered;
        int answer = IDCANCEL;
        bool given = false; // under lock
        bool done = false;  // touched on the UI thread only
    };
    auto pending = std::make_shared<Pending>();
    AfxPostCall(
        qApp,
        [pending, text, nType] {
            QMessageBox* box = MakeBox(text, nType, AfxOwnerWidget(), Qt::NonModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            auto finish = [pending](int answer) {
                if (pending->done)
                    return;
                pending->done = true;
                std::lock_guard g(pending->lock);
                pending->answer = answer;
                pending->given = true;
                pending->answered.notify_all();
            };
            QObject::connect(box, &QMessageBox::finished, box,
                             [finish, box, nType] { finish(AnswerOf(box, nType)); });
            // A box destroyed with its owner gives the cancel answer.
            QObject::connect(box, &QObject::destroyed, qApp, [finish, nType] {
                finish((nType & MB_TYPEMASK) == MB_YESNO ? IDNO
                       : (nType & MB_TYPEMASK) == MB_OK  ? IDOK
                                                         : IDCANCEL);
            });
            auto& boxes = WorkerBoxes();
            boxes.erase(std::remove(boxes.begin(), boxes.end(), nullptr), boxes.end());
            boxes.push_back(box);
            box->show();
        });
    std::unique_lock g(pending->lock);
    pending->answered.wait(g, [&] { return pending->given; });
    return pending->answer;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    text.Format("%u", nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}

void AfxDismissWorkerMessageBoxes() {
    if (!AfxIsUiThread())
        return; // the boxes belong to the user-interface thread
    auto boxes = std::move(WorkerBoxes());
    WorkerBoxes().clear();
    for (const QPointer<QMessageBox>& box : boxes)
        if (box) {
            box->done(QDialog::Rejected); // no button clicked: the box's cancel answer
            box->deleteLater();
        }
}
