// The main dialog: input file, data column and sampling frequency, the three result tables and
// their columns, the band cut, and Execute and Stop for a run on a worker thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "BaseColorDialog.h"
#include "Controls.h"
#include "FFTDlgIds.h"
#include "FFTRun.h"
#include "NumberEditBox.h"
#include "ResultView.h"
#include "RunWorker.h"

class CFFTApp;

class CFFTDlg : public CBaseColorDialog {
public:
    enum { IDD = IDD_FFT_DIALOG };

    explicit CFFTDlg(CWnd* pParent = nullptr);
    ~CFFTDlg() override;

    // ---- Settings ----
    void ApplySettings();
    void CollectSettings();
    // Fixes the fields that a run reads, and its two stage switches, as the run's settings (on
    // the dialog's thread, before a run): editing them during a run changes the next run only.
    void TakeRunSettings();
    bool IsRunning() const { return m_bRunning.load(); }
    // The dialog's run: its settings, its outcome, its view data (Execute and Stop drive it).
    const CFFTRun& FFTRun() const { return m_run; }
    // An observer told everything the run tells the dialog, after the dialog (tests, the
    // benchmark); its answer to the stop question is not asked. It must outlive the dialog.
    void WatchRun(IRunObserver* watcher) { m_pWatcher = watcher; }

    void OnDropFile(CString strPath) override;
    BOOL DestroyWindow() override;

    // ---- Handlers ----
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnBrowseInput();
    void OnChangeHz();
    void OnBrowseFFT();
    void OnBrowseIFFT();
    void OnBrowseZIKO();
    void OnCheckIFFT();
    void OnExecute();
    // Execute with the input read by the given rules (the window menu's auto reading).
    void Execute(InputMode input);
    void OnCheckZIKO();
    void OnStop();
    // Opens a result window on the last run's numbers (グラフ表示, and the window menu).
    void OnGraph();
    LRESULT OnRunEnded(WPARAM, LPARAM);
    LRESULT OnRunStatusText(WPARAM, LPARAM);
    // The status line's tooltip after a run that failed on a file: the status text and, below
    // it, the file and the system's reason. Other tools keep the base dialog's tooltip.
    BOOL OnStatusToolTip(UINT id, NMHDR* pNMHDR, LRESULT* pResult);

    CFFTApp* m_pApp;
    CNumberDoubleEditBox m_editCutLow;
    CNumberDoubleEditBox m_editCutHigh;
    CNumberEditBox m_editRetu;
    CNumberDoubleEditBox m_editHz;
    CProgressCtrl m_progress;
    CString m_strInput;
    double m_dHz = 0.0;
    CString m_strFFT;
    CString m_strIFFT;
    CString m_strZIKO;
    double m_dCutHigh = 0.0;
    double m_dCutLow = 0.0;
    int m_nRetu = 1;
    HICON m_hIcon = nullptr;
    CResultViews m_views; // the result windows, closed with the dialog

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    HWND Item(int id) const;

private:
    // What the run tells the dialog, on the worker's thread: the dialog's part, then the
    // watcher's.
    class CRunObserver final : public IRunObserver {
    public:
        explicit CRunObserver(CFFTDlg& dlg) : m_dlg(dlg) {}
        void OnRunStatus(const char* text) override;
        void OnRunProgress(int nPos) override;
        void OnRunResult(RunResult result) override;
        bool AskStop() override;
        void OnFileShape(int nLines, int nColumns) override;
        void OnTableOpened(ColumnTable table, const std::string& path) override;
        void OnFewerThreads(int nThreads, int nAsked, int nErrno) override;
        void OnRunWarning(const RunWarning& warning) override;
        void OnInputNotes(const CInputNotes& notes) override;

    private:
        CFFTDlg& m_dlg;
    };

    // The run shown in the status line and the progress bar; the stop question asked in a
    // message box, answered Yes without asking once the window is being closed.
    void ShowStatus(const char* text);
    void ShowProgress(int nPos);
    void ShowResult(RunResult result);
    bool AskStop();
    // What the reading found, for the line below the status and the status line's tooltip.
    void ShowInputNotes(const CInputNotes& notes);
    // The worker's work: the run, then the buttons set for the next one.
    void RunOnWorker();
    // A run in progress stops without its question: the window is going away.
    void StopForClose();

    void BrowseResult(CString& strPath, const char* suffix, const char* filter, const char* title);
    // The fields (after the exchange) and the checkboxes as run settings.
    CRunSettings ReadSettings() const;
    bool IsChecked(int id) const;
    // The graph button and menu command: enabled when the last run left a spectrum to show.
    void EnableGraph(BOOL bEnable);

    static constexpr int kItems = IDC_LAST_ITEM - IDC_FIRST_ITEM + 1;
    HWND m_hItem[kItems] = {};
    CCheckReader m_checks[kItems];
    int m_nShownPos = -1; // the progress position this run sent last (the worker's own)
    std::atomic<bool> m_bRunning{false};
    // Set by the close command: a run in progress stops without asking, then the window closes.
    std::atomic<bool> m_bClosing{false};
    bool m_bClosed = false;
    bool m_bExchanging = false; // inside DoDataExchange
    // "path: reason" of the file the last run failed on, or ""; set by the worker at its end.
    std::mutex m_failureLock;
    std::string m_strFailure;
    // What the last run's reading of its input found: the tooltip's lines and the short line
    // below the status (set by the worker, under m_failureLock).
    std::string m_strNotes;
    std::string m_strNoteLine;
    CString m_strStatusTip; // the text the status line's tooltip points to

    CFFTRun m_run;
    CRunObserver m_observer{*this};
    IRunObserver* m_pWatcher = nullptr;
    // Last: destroyed first, it ends a run in progress before anything the run uses goes away.
    CRunWorker m_worker{[this] { RunOnWorker(); }, [this] { StopForClose(); }};

    DECLARE_MESSAGE_MAP()
};

// The path without its extension: drive, folder and file title ("C:\data\wave.txt" gives
// "C:\data\wave"); a dot in a folder name is not an extension.
CString GetPathNoExt(const CString& path);
