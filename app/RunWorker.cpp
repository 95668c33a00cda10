// The main dialog's run worker: one thread at a time, and the one place that ends it.
#include "RunWorker.h"

#include "MsgBox.h"

void CRunWorker::Finish() {
    if (!GetThread())
        return;
    m_stop();
    while (!ThreadWait(50))
        AfxDismissWorkerMessageBoxes();
}
