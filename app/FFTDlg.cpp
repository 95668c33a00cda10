// The main dialog: settings exchange, enabling rules, sampling-frequency handling, file
// dialogs and dropped files, and the run control (Execute, Stop, close) of its worker.
#include "FFTDlg.h"

#include <cstdlib>
#include <cstring>

#include "ColumnControls.h"
#include "FFTApp.h"
#include "FileDialog.h"
#include "Language.h"
#include "Menu.h"
#include "MsgBox.h"

namespace {
// Posted by the worker when a run has ended, for what only the dialog's thread may touch.
constexpr UINT WM_RUNENDED = WM_APP + 1;
// Posted by the worker with a status text (a constant, which outlives the message) for the
// status line: the worker goes on without waiting for the dialog's thread.
constexpr UINT WM_RUNSTATUS = WM_APP + 2;

// A column's tick in a dialog run: its checkbox, read at each cell in a few loads.
bool CheckedSource(const void* reader) {
    return static_cast<const CCheckReader*>(reader)->GetCheck() == BST_CHECKED;
}

// What the message box at Execute says of a table path that names the input file or another
// table (0, 1, 2: spectrum, inverse transform, autocorrelation).
std::string ClashText(const PathClash& clash) {
    static const char* const kTables[kTableCount] = {"FFT output file", "IFFT output file",
                                                     "autocorrelation output file"};
    std::string text = clash.first == kClashInput ? Tr("The %1 is the input data file.\n"
                                                       "Nothing runs: the data file would be lost.")
                                                  : Tr("The %1 is the same file as the %2.\n"
                                                       "Please choose another file name.");
    // %1 and %2 each stand once in every language's text.
    auto put = [&text](const char* mark, const char* table) {
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, 2, Tr(table));
    };
    put("%1", kTables[clash.second]);
    if (clash.first != kClashInput)
        put("%2", kTables[clash.first]);
    return text;
}

// What the inverse-transform and autocorrelation checkboxes enable, in this order.
constexpr int kIfftSection[] = {IDC_IFFT_OUT,      IDC_CUT_HIGH,           IDC_CUT_LOW,
                                IDC_IFFT_LINE,     IDC_IFFT_TIME,          IDC_IFFT_X,
                                IDC_BROWSE_IFFT,   IDC_IFFT_COLUMNS_GROUP, IDC_CUT_HIGH_UNIT,
                                IDC_CUT_LOW_UNIT,  IDC_IFFT_OUT_LABEL,     IDC_CUT_HIGH_LABEL,
                                IDC_CUT_LOW_LABEL, IDC_IFFT_GROUP};
constexpr int kZikoSection[] = {IDC_ZIKO_OUT,       IDC_ZIKO_LINE,   IDC_ZIKO_LAG,
                                IDC_ZIKO_R,         IDC_BROWSE_ZIKO, IDC_ZIKO_COLUMNS_GROUP,
                                IDC_ZIKO_OUT_LABEL, IDC_ZIKO_GROUP};
constexpr UINT IDR_MAINFRAME = 128;
} // namespace

BEGIN_MESSAGE_MAP(CFFTDlg, CBaseColorDialog)
ON_WM_SYSCOMMAND()
ON_BN_CLICKED(IDC_BROWSE_INPUT, OnBrowseInput)
ON_EN_CHANGE(IDC_HZ, OnChangeHz)
ON_BN_CLICKED(IDC_BROWSE_FFT, OnBrowseFFT)
ON_BN_CLICKED(IDC_BROWSE_IFFT, OnBrowseIFFT)
ON_BN_CLICKED(IDC_BROWSE_ZIKO, OnBrowseZIKO)
ON_BN_CLICKED(IDC_IFFT_STAGE, OnCheckIFFT)
ON_BN_CLICKED(IDC_EXECUTE, OnExecute)
ON_BN_CLICKED(IDC_ZIKO_STAGE, OnCheckZIKO)
ON_BN_CLICKED(IDC_STOP, OnStop)
ON_BN_CLICKED(IDC_GRAPH, OnGraph)
ON_MESSAGE(WM_RUNENDED, OnRunEnded)
ON_MESSAGE(WM_RUNSTATUS, OnRunStatusText)
ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnStatusToolTip)
END_MESSAGE_MAP()

CFFTDlg::CFFTDlg(CWnd* pParent)
    : CBaseColorDialog(IDD, pParent, RGB(220, 230, 198), ::GetSysColor(COLOR_BTNTEXT), TRUE, FALSE),
      m_pApp(dynamic_cast<CFFTApp*>(AfxGetApp())) {
    m_run.SetObserver(&m_observer);
    m_run.KeepViewData(true);
    m_run.SetThreads(CWorkerPool::DefaultThreads());
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), IDR_MAINFRAME);
}

// A run in progress is ended by m_worker, the first member to go.
CFFTDlg::~CFFTDlg() = default;

BOOL CFFTDlg::DestroyWindow() {
    // A worker never sees its controls go away under it.
    m_worker.Finish();
    m_views.CloseAll();
    return CBaseColorDialog::DestroyWindow();
}

void CFFTDlg::DoDataExchange(CDataExchange* pDX) {
    // The notifications of the controls that the exchange writes are not handled meanwhile,
    // as the framework locks them out: a half-written dialog is never read back.
    struct Lockout {
        bool& flag;
        bool saved;
        explicit Lockout(bool& f) : flag(f), saved(f) { flag = true; }
        ~Lockout() { flag = saved; }
    } lockout(m_bExchanging);
    CBaseColorDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUT_LOW, m_editCutLow);
    DDX_Control(pDX, IDC_CUT_HIGH, m_editCutHigh);
    DDX_Control(pDX, IDC_COLUMN, m_editRetu);
    DDX_Control(pDX, IDC_HZ, m_editHz);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_INPUT, m_strInput);
    DDX_Text(pDX, IDC_HZ, m_dHz);
    DDX_Text(pDX, IDC_FFT_OUT, m_strFFT);
    DDX_Text(pDX, IDC_IFFT_OUT, m_strIFFT);
    DDX_Text(pDX, IDC_ZIKO_OUT, m_strZIKO);
    DDX_Text(pDX, IDC_CUT_HIGH, m_dCutHigh);
    DDX_Text(pDX, IDC_CUT_LOW, m_dCutLow);
    DDX_Text(pDX, IDC_COLUMN, m_nRetu);
}

BOOL CFFTDlg::OnInitDialog() {
    CBaseColorDialog::OnInitDialog();
    // The worker reaches the controls through these handles, looked up once here, and reads
    // the checkboxes through readers bound to them.
    for (int i = 0; i < kItems; ++i) {
        m_hItem[i] = ::GetDlgItem(m_hWnd, IDC_FIRST_ITEM + i);
        m_checks[i].Bind(m_hItem[i]);
    }
    for (const ColumnInfo& c : kColumns)
        m_run.Tick(c.column).Bind(&CheckedSource,
                                  &m_checks[ColumnControl(c.column) - IDC_FIRST_ITEM]);
    // The status line takes the mouse, so that its tooltip (the file and the reason of a
    // failure) shows; the template's plain static would let the pointer through.
    if (CWnd* status = GetDlgItem(IDC_STATUS))
        status->ModifyStyle(0, SS_NOTIFY);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // The window menu: the result view's command after About, enabled with its button.
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        menu->InsertMenu(2, MF_BYPOSITION | MF_STRING, IDM_GRAPH, Tr("Show &Graph"));
        menu->EnableMenuItem(IDM_GRAPH, MF_BYCOMMAND | MF_GRAYED);
        menu->InsertMenu(3, MF_BYPOSITION | MF_STRING, IDM_AUTO_EXECUTE,
                         Tr("Run, reading headers and separators (&A)"));
    }
    ApplySettings();
    return TRUE;
}

// ---- Settings -------------------------------------------------------------------------------
void CFFTDlg::ApplySettings() {
    if (!m_pApp)
        return;
    const CFFTApp& s = *m_pApp;
    m_dHz = s.m_nHz;
    m_dCutHigh = s.m_nCutHi;
    m_dCutLow = s.m_nCutLow;
    m_nRetu = s.m_nColumn;
    for (const ColumnInfo& c : kColumns)
        SendDlgItemMessage(ColumnControl(c.column), BM_SETCHECK,
                           static_cast<WPARAM>(s.Output(c.column)));
    SendDlgItemMessage(IDC_IFFT_STAGE, BM_SETCHECK, static_cast<WPARAM>(s.m_nIdft));
    OnCheckIFFT();
    SendDlgItemMessage(IDC_ZIKO_STAGE, BM_SETCHECK, static_cast<WPARAM>(s.m_nZiko));
    OnCheckZIKO();
    UpdateData(FALSE);
}

void CFFTDlg::CollectSettings() {
    UpdateData(TRUE);
    if (!m_pApp)
        return;
    m_pApp->FromRunSettings(ReadSettings());
    m_pApp->SaveSettings();
}

bool CFFTDlg::IsChecked(int id) const {
    return SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED;
}

CRunSettings CFFTDlg::ReadSettings() const {
    CRunSettings s;
    s.m_strInput = m_strInput.str();
    s.m_nRetu = m_nRetu;
    s.m_dHz = m_dHz;
    s.m_dCutLow = m_dCutLow;
    s.m_dCutHigh = m_dCutHigh;
    s.m_strFFT = m_strFFT.str();
    s.m_strIFFT = m_strIFFT.str();
    s.m_strZIKO = m_strZIKO.str();
    for (const ColumnInfo& c : kColumns)
        s.Ticked(c.column) = IsChecked(ColumnControl(c.column));
    s.m_bIFFT = IsChecked(IDC_IFFT_STAGE);
    s.m_bZiko = IsChecked(IDC_ZIKO_STAGE);
    return s;
}

void CFFTDlg::TakeRunSettings() {
    m_run.SetSettings(ReadSettings());
}

// ---- Enabling rules and the sampling frequency ---------------------------------------------
void CFFTDlg::OnCheckIFFT() {
    const BOOL s = static_cast<BOOL>(SendDlgItemMessage(IDC_IFFT_STAGE, BM_GETCHECK));
    for (int id : kIfftSection)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), s);
}

void CFFTDlg::OnCheckZIKO() {
    const BOOL s = static_cast<BOOL>(SendDlgItemMessage(IDC_ZIKO_STAGE, BM_GETCHECK));
    for (int id : kZikoSection)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), s);
}

void CFFTDlg::OnChangeHz() {
    if (m_bExchanging)
        return;
    CString t;
    GetDlgItemText(IDC_HZ, t);
    const int n = t.GetLength();
    const char r = n > 0 ? t.GetAt(n - 1) : '\0';
    // A number still being typed, whose reformatting would disturb the typing.
    if (r == '.' || n == 0 || t == "-" || t == "-0" || (r == '0' && t.Find('.', 1) >= 1))
        return;
    UpdateData(TRUE);
    m_dHz = std::atof(t);
    m_dCutHigh = m_dHz * 0.5;
    UpdateData(FALSE);
}

// ---- Files ----------------------------------------------------------------------------------
CString GetPathNoExt(const CString& path) {
    return CString(GetPathNoExt(path.str()).c_str());
}

void CFFTDlg::OnBrowseInput() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    Tr("Input data files (*.*)|*.*|"), this);
    dlg.m_ofn.lpstrTitle = Tr("Open the input data file");
    if (dlg.DoModal() != IDOK)
        return;
    m_strInput = dlg.GetPathName();
    UpdateData(FALSE);
}

void CFFTDlg::BrowseResult(CString& strPath, const char* suffix, const char* filter,
                           const char* title) {
    const CString initial = strPath.IsEmpty() ? GetPathNoExt(m_strInput) + suffix : strPath;
    CFileDialog dlg(FALSE, nullptr, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK)
        return;
    strPath = dlg.GetPathName();
    UpdateData(FALSE);
}

void CFFTDlg::OnBrowseFFT() {
    BrowseResult(m_strFFT, "_FFT.d", Tr("DFT output files (*.*)|*.*|"),
                 Tr("Save the DFT output file as"));
}

void CFFTDlg::OnBrowseIFFT() {
    BrowseResult(m_strIFFT, "_IFFT.d", Tr("IDFT output files (*.*)|*.*|"),
                 Tr("Save the IDFT output file as"));
}

void CFFTDlg::OnBrowseZIKO() {
    BrowseResult(m_strZIKO, "_ZIKO.d", Tr("Autocorrelation output files (*.*)|*.*|"),
                 Tr("Save the autocorrelation output file as"));
}

void CFFTDlg::OnDropFile(CString strPath) {
    UpdateData(TRUE);
    CRunSettings names;
    names.SetInputFile(strPath.str());
    m_strInput = strPath;
    m_strFFT = names.m_strFFT.c_str();
    m_strIFFT = names.m_strIFFT.c_str();
    m_strZIKO = names.m_strZIKO.c_str();
    UpdateData(FALSE);
}

// ---- Run control ----------------------------------------------------------------------------
void CFFTDlg::RunOnWorker() {
    m_nShownPos = -1; // the run's first position is sent whatever the bar shows
    m_run.Run();
    ::EnableWindow(Item(IDC_EXECUTE), TRUE);
    ::EnableWindow(Item(IDC_STOP), FALSE);
    ::EnableWindow(Item(IDC_GRAPH), m_run.GetViewData() != nullptr);
    m_bRunning = false;
    // A close that came during the run is carried out now that the run is over.
    if (m_bClosing)
        ::PostMessage(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
        ::PostMessage(m_hWnd, WM_RUNENDED, 0, 0);
}

LRESULT CFFTDlg::OnRunEnded(WPARAM, LPARAM) {
    if (!m_bRunning)
        EnableGraph(m_run.GetViewData() != nullptr);
    return 0;
}

void CFFTDlg::EnableGraph(BOOL bEnable) {
    ::EnableWindow(Item(IDC_GRAPH), bEnable);
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->EnableMenuItem(IDM_GRAPH, MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED));
}

void CFFTDlg::OnGraph() {
    if (m_bRunning)
        return;
    if (std::shared_ptr<const CViewData> data = m_run.GetViewData())
        m_views.Open(std::move(data));
}

void CFFTDlg::OnExecute() {
    Execute(InputMode::Strict);
}

void CFFTDlg::Execute(InputMode input) {
    if (m_bRunning || m_bClosing)
        return; // a run in progress is never ended by a second Execute
    UpdateData(TRUE);
    TakeRunSettings();
    CRunSettings settings = m_run.Settings();
    settings.m_eInput = input;
    m_run.SetSettings(settings);
    // A table that would replace the data file, or another table of the run, is refused.
    if (const PathClash clash = m_run.Settings().FindClash(); clash.found) {
        AfxMessageBox(ClashText(clash).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_run.ClearStop();
    {
        std::lock_guard lock(m_failureLock);
        m_strFailure.clear(); // the tooltip names the file of this run's failure only
        m_strNotes.clear();
        m_strNoteLine.clear();
    }
    ::SetWindowText(Item(IDC_NOTE), "");
    // Disabled before the worker exists, so that no second Execute can reach ThreadStart; Stop
    // is enabled here too, on this thread, and the worker starts without waiting for it.
    ::EnableWindow(Item(IDC_EXECUTE), FALSE);
    ::EnableWindow(Item(IDC_STOP), TRUE);
    EnableGraph(FALSE);
    m_bRunning = true;
    if (!m_worker.Start()) {
        // No room for the worker (the system's thread or memory limit): no run takes place,
        // and the status line says why, as for the run's other resources.
        m_bRunning = false;
        ::EnableWindow(Item(IDC_EXECUTE), TRUE);
        ::EnableWindow(Item(IDC_STOP), FALSE);
        m_run.EndUnstarted(RunResult::NoEngineMemory);
    }
}

HWND CFFTDlg::Item(int id) const {
    return id >= IDC_FIRST_ITEM && id <= IDC_LAST_ITEM ? m_hItem[id - IDC_FIRST_ITEM] : nullptr;
}

void CFFTDlg::ShowStatus(const char* text) {
    // From the worker the text is queued: the dialog's thread shows it before anything the
    // worker sends or posts later (one queue, in order), so the line shows the run's texts in
    // the run's order, and the final one last.
    if (!AfxIsUiThread()) {
        ::PostMessage(m_hWnd, WM_RUNSTATUS, 0, reinterpret_cast<LPARAM>(text));
        return;
    }
    SetItemText(IDC_STATUS, text, FALSE);
}

LRESULT CFFTDlg::OnRunStatusText(WPARAM, LPARAM lParam) {
    SetItemText(IDC_STATUS, reinterpret_cast<const char*>(lParam), FALSE);
    return 0;
}

void CFFTDlg::ShowProgress(int nPos) {
    // A table sets the position once per row, and only the run sets it: a row whose position
    // the bar holds already sends nothing (the message would change nothing either).
    if (nPos == m_nShownPos)
        return;
    m_nShownPos = nPos;
    ::SendMessage(Item(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(nPos), 0);
}

void CFFTDlg::ShowResult(RunResult result) {
    if (!m_run.GetFailedFile().empty()) {
        std::lock_guard lock(m_failureLock);
        m_strFailure = m_run.GetFailedFile() + ": " + std::strerror(m_run.GetFailedErrno());
    }
    std::string note;
    {
        std::lock_guard lock(m_failureLock);
        note = m_strNoteLine;
    }
    ::SetWindowText(Item(IDC_NOTE), note.c_str());
    const char* text = RunResultText(result);
    if (result == RunResult::Normal)
        ::SetWindowText(Item(IDC_STATUS), text);
    else
        SetItemText(IDC_STATUS, text, FALSE);
}

BOOL CFFTDlg::OnStatusToolTip(UINT, NMHDR* pNMHDR, LRESULT*) {
    auto* info = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    const HWND tool = reinterpret_cast<HWND>(pNMHDR->idFrom);
    if (!(info->uFlags & TTF_IDISHWND) || (tool != Item(IDC_STATUS) && tool != Item(IDC_NOTE)))
        return FALSE;
    std::string failure, notes;
    {
        std::lock_guard lock(m_failureLock);
        failure = m_strFailure;
        notes = m_strNotes;
    }
    if (failure.empty() && notes.empty())
        return FALSE;
    CString status;
    GetDlgItemText(IDC_STATUS, status);
    std::string tip = status.str();
    for (const std::string* more : {&failure, &notes})
        if (!more->empty())
            tip += "\n" + *more;
    m_strStatusTip = tip.c_str();
    info->lpszText = const_cast<LPSTR>(m_strStatusTip.GetString());
    return TRUE;
}

void CFFTDlg::ShowInputNotes(const CInputNotes& notes) {
    // The file by its name alone: the input field shows its folder.
    const std::string& input = m_run.Settings().m_strInput;
    const std::size_t slash = input.rfind('/');
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    std::vector<std::string> tip;
    std::string line;
    auto join = [](const std::vector<std::string>& parts, const char* sep) {
        std::string text;
        for (const std::string& p : parts)
            text += (text.empty() ? "" : sep) + p;
        return text;
    };
    if (notes.bRefused) {
        const CInputMessage m = RefusalMessage(notes);
        tip.push_back(PlacedText(name, m));
        const std::vector<std::string> found = ShapeParts(notes.shape);
        if (AutoRulesRead(notes) && !found.empty()) {
            tip.push_back(std::string(Tr("Found: ")) + join(found, ", "));
            tip.emplace_back(Tr("The window menu's \"Run, reading headers and separators\" "
                                "reads this file."));
            line = LinedText(m.nLine, join(found, ", "));
        } else {
            line = LinedText(m.nLine, m.text);
        }
    } else {
        if (const std::string how = AutoRulesSummary(notes); !how.empty())
            tip.push_back(how);
        const std::vector<CInputMessage> warnings = InputWarnings(notes);
        for (const CInputMessage& w : warnings)
            tip.push_back(PlacedText(name, w));
        // The first in short, and how many more the tooltip holds: the line is narrow.
        if (!warnings.empty())
            line = std::string(Tr("Warning: ")) + warnings.front().brief;
        if (warnings.size() > 1)
            line += MoreText(static_cast<int>(warnings.size()) - 1);
        else if (notes.bAutoRules)
            line = std::string(Tr("Read by the auto rules: ")) + join(ShapeParts(notes.shape), ", ");
    }
    std::lock_guard lock(m_failureLock);
    m_strNotes = join(tip, "\n");
    m_strNoteLine = line;
}

bool CFFTDlg::AskStop() {
    if (m_bClosing)
        return true;
    const int answer = AfxMessageBox(Tr("Stop the run?"), MB_YESNO);
    // A close while the question was up ends the run whatever the answer.
    return m_bClosing || answer == IDYES;
}

void CFFTDlg::OnStop() {
    m_run.RequestStop();
}

void CFFTDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if (LOWORD(nID) == IDM_GRAPH) {
        OnGraph();
        return;
    }
    if (LOWORD(nID) == IDM_AUTO_EXECUTE) {
        Execute(InputMode::Auto);
        return;
    }
    if ((nID & 0xFFF0) == SC_CLOSE) {
        if (m_bClosed)
            return; // the dialog has already been closed
        m_run.RequestStop();
        if (IsSysCloseEnabled()) {
            m_bClosing = true;
            if (m_bRunning) {
                // The run stops at its next test, without the question; its worker posts
                // this command again when it has ended, and the window closes then.
                AfxDismissWorkerMessageBoxes();
                return;
            }
            m_worker.Wait(INFINITE); // a worker past its last message, if any
            m_bClosed = true;
        }
        CollectSettings();
        m_views.CloseAll(); // the result windows go with the dialog
    }
    CBaseColorDialog::OnSysCommand(nID, lParam);
}

void CFFTDlg::StopForClose() {
    // Boxes already asked are ended by the worker's Finish; the run asks no more while closing.
    m_run.RequestStop();
    m_bClosing = true;
}

// ---- The run's observer --------------------------------------------------------------------
void CFFTDlg::CRunObserver::OnRunStatus(const char* text) {
    m_dlg.ShowStatus(text);
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnRunStatus(text);
}

void CFFTDlg::CRunObserver::OnRunProgress(int nPos) {
    m_dlg.ShowProgress(nPos);
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnRunProgress(nPos);
}

void CFFTDlg::CRunObserver::OnRunResult(RunResult result) {
    m_dlg.ShowResult(result);
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnRunResult(result);
}

bool CFFTDlg::CRunObserver::AskStop() {
    return m_dlg.AskStop();
}

void CFFTDlg::CRunObserver::OnFileShape(int nLines, int nColumns) {
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnFileShape(nLines, nColumns);
}

void CFFTDlg::CRunObserver::OnTableOpened(ColumnTable table, const std::string& path) {
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnTableOpened(table, path);
}

void CFFTDlg::CRunObserver::OnFewerThreads(int nThreads, int nAsked, int nErrno) {
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnFewerThreads(nThreads, nAsked, nErrno);
}

void CFFTDlg::CRunObserver::OnRunWarning(const RunWarning& warning) {
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnRunWarning(warning);
}

void CFFTDlg::CRunObserver::OnInputNotes(const CInputNotes& notes) {
    m_dlg.ShowInputNotes(notes);
    if (m_dlg.m_pWatcher)
        m_dlg.m_pWatcher->OnInputNotes(notes);
}
