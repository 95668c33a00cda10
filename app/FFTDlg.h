// The main dialog: input file, data column and sampling frequency, the three result tables and
// their columns, the band cut, and Execute and Stop for a run on a worker thread.
#pragma once

#include <atomic>

#include "BaseColorDialog.h"
#include "CellFormat.h"
#include "Controls.h"
#include "FourierFFTPlusHz.h"
#include "NumberEditBox.h"
#include "RunStatus.h"
#include "TextReadDblData.h"
#include "TextTableRW.h"
#include "ThreadBase.h"

class CFFTApp;

// What one run reads of the dialog's fields, copied when the run starts: editing the fields
// during a run changes the next run, never the running one.
struct CRunSettings {
    CString m_strInput;
    int m_nRetu = 1;
    double m_dHz = 0.0;
    double m_dCutLow = 0.0;
    double m_dCutHigh = 0.0;
    CString m_strFFT;
    CString m_strIFFT;
    CString m_strZIKO;
};

class CFFTDlg : public CBaseColorDialog, public CThreadBase {
public:
    enum { IDD = 102 };
    // Control identifiers of the template, 1000 to 1044.
    enum { kFirstItem = 1000, kLastItem = 1044 };

    explicit CFFTDlg(CWnd* pParent = nullptr);
    ~CFFTDlg() override;

    // ---- The run and its stages (on the worker) ----
    void RunFourier();
    double SubtractMean();
    // One cell of the current table row, written only while the checkbox id is ticked.
    void WriteCellDouble(int id, double value);
    void WriteCellInt(int id, int value);
    // Ends the current table row: its cells and "\n", written to the open table at once.
    void EndRow();
    // 1: ended normally (also after a stop); 0: no path, nothing written; -1: the table was
    // asked for but could not be created or written completely.
    int CalcFFT();
    void CutFrequency();
    // 1: ended normally (also after a stop); 0: no table, or an incomplete one.
    int CalcIFFT(double dMean);
    int CalcAutoCorrelation();

    // ---- Settings ----
    void ApplySettings();
    void CollectSettings();
    // Copies the fields that a run reads into m_run (on the dialog's thread, before a run).
    void TakeRunSettings();
    // The outcome of the last run that ended.
    RunResult GetRunResult() const { return m_nRunResult.load(); }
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
    void OnCheckZIKO();
    void OnStop();

    CTextReadDblData m_read;
    CFourierFFTPlusHz m_fft;
    CFFTApp* m_pApp;
    // Stop flag, shared by the dialog's thread and the worker: 0 while a run may go on.
    std::atomic<int> m_nStop{1};
    CTextTableRW m_write;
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

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Observers of a run, called on the thread that runs it; the batch program and the tests
    // take the texts and positions from here. They do nothing in the dialog.
    virtual void OnRunStatus(const char* text);
    virtual void OnRunProgress(int nPos);

    // The status line, the progress bar and the checkboxes, as the run uses them.
    void SetStatus(const char* text);
    void SetProgress(int nPos);
    bool IsItemChecked(int id) const;
    HWND Item(int id) const;
    // The stop question; answered Yes without asking once the window is being closed.
    int AskStop();
    // Before a table row: true when a stop was requested and confirmed (the row is then not
    // written); a stop answered No is cleared.
    bool StopConfirmed();
    void EndRun(RunResult result);

    // Stops a run in progress and waits for its worker, before anything it uses goes away.
    // A derived dialog whose observers the worker calls does this in its own destructor.
    void FinishRunForClose();

    CRunSettings m_run;

private:
    void BrowseResult(CString& strPath, const char* suffix, const char* filter, const char* title);

    HWND m_hItem[kLastItem - kFirstItem + 1] = {};
    CCheckReader m_checks[kLastItem - kFirstItem + 1];
    // The current table row: its cells are gathered here and written with its line feed.
    char m_row[12 * 32];
    std::size_t m_nRow = 0;
    char* CellSpace(); // room for one more cell in m_row
    std::atomic<RunResult> m_nRunResult{RunResult::None};
    std::atomic<bool> m_bRunning{false};
    // Set by the close command: a run in progress stops without asking, then the window closes.
    std::atomic<bool> m_bClosing{false};
    bool m_bClosed = false;
    bool m_bExchanging = false; // inside DoDataExchange

    DECLARE_MESSAGE_MAP()
};

// The path without its extension: drive, folder and file title ("C:\data\wave.txt" gives
// "C:\data\wave"); a dot in a folder name is not an extension.
CString GetPathNoExt(const CString& path);

// The cell writers run once per table cell: defined here, so that the stages inline them.
inline bool CFFTDlg::IsItemChecked(int id) const {
    // Read anew at each call (a column ticked during a run counts from its next cell on),
    // through the reader bound when the dialog was set up: a few loads, no message dispatch.
    if (id < kFirstItem || id > kLastItem)
        return false;
    return m_checks[id - kFirstItem].GetCheck() == BST_CHECKED;
}

// A cell is at most 19 characters and a row has at most 11 cells: the row buffer keeps 32 a
// cell, and a row that somehow outgrows it is written out first.
inline char* CFFTDlg::CellSpace() {
    if (m_nRow > sizeof m_row - 32) {
        m_write.WriteText(m_row, m_nRow);
        m_nRow = 0;
    }
    return m_row + m_nRow;
}

inline void CFFTDlg::WriteCellDouble(int id, double value) {
    if (!IsItemChecked(id))
        return;
    char* cell = CellSpace();
    m_nRow += static_cast<std::size_t>(FormatCellDouble(cell, value));
}

inline void CFFTDlg::WriteCellInt(int id, int value) {
    if (!IsItemChecked(id))
        return;
    char* cell = CellSpace();
    m_nRow += static_cast<std::size_t>(FormatCellInt(cell, value));
}

inline void CFFTDlg::EndRow() {
    m_row[m_nRow++] = '\n';
    m_write.WriteText(m_row, m_nRow);
    m_nRow = 0;
}
