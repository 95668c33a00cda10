// The main dialog's run worker: one thread at a time, and the one place that ends it.
#pragma once

#include <functional>

#include "ThreadBase.h"

// Runs a body on a worker thread (started suspended at below-normal priority, as CThreadBase
// does). Finish asks a running body to stop and waits for it; the destructor finishes at the
// latest, so an owner that declares its worker after everything the body uses never has the
// body outlive them.
class CRunWorker final : private CThreadBase {
public:
    // body: the worker's work; stop: asks a running body to end (once, before the wait).
    CRunWorker(std::function<void()> body, std::function<void()> stop)
        : m_body(std::move(body)), m_stop(std::move(stop)) {}
    ~CRunWorker() override { Finish(); }

    // Starts the body on a new worker; false when no thread could be started.
    bool Start() { return ThreadStart() != nullptr; }
    // Waits up to dwMilliseconds for the worker to end; true when none runs (any ended one is
    // released).
    bool Wait(DWORD dwMilliseconds) { return ThreadWait(dwMilliseconds) != 0; }
    // Stops a worker that has not been released and waits until it has ended, ending the
    // message boxes it waits on meanwhile (a worker that asks while closing is answered so).
    void Finish();

private:
    void ThreadFunc() override { m_body(); }

    std::function<void()> m_body;
    std::function<void()> m_stop;
};
