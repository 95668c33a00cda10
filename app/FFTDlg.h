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
#include "ThreadBase.h"

class CFFTApp;

class CFFTDlg : public CBaseColorDialog, public CThreadBase, public CFFTRun {
public:
    enum { IDD = IDD_FFT_DIALOG };

    explicit CFFTDlg(CWnd* pParent = nullptr);
    ~CFFTDlg() override;

    // ---- Settings ----
    void ApplySettings();
    void CollectSettings();
    // Fixes the fields that a run reads, and its two stage switches, in m_run (on the
    // dialog's thread, before a run): editing them during a run changes the next run only.
    void TakeRunSettings();
    bool IsRunning() const { return m_bRunning.load(); }

    void OnDropFile(CString strPath) override;
    void ThreadFunc() override;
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

    // The run shown in the status line and the progress bar; the stop question asked in a
    // message box, answered Yes without asking once the window is being closed.
    void ShowStatus(const char* text) override;
    void ShowProgress(int nPos) override;
    void ShowResult(RunResult result) override;
    bool AskStop() override;
    // What the reading found, for the line below the status and the status line's tooltip.
    void OnInputNotes(const CInputNotes& notes) override;

    HWND Item(int id) const;

    // Stops a run in progress and waits for its worker, before anything it uses goes away.
    // A derived dialog whose observers the worker calls does this in its own destructor.
    void FinishRunForClose();

private:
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

    DECLARE_MESSAGE_MAP()
};

// The path without its extension: drive, folder and file title ("C:\data\wave.txt" gives
// "C:\data\wave"); a dot in a folder name is not an extension.
CString GetPathNoExt(const CString& path);
