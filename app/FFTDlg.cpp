// The main dialog: settings exchange, enabling rules, sampling-frequency handling, file
// dialogs and dropped files, and the run control (Execute, Stop, close) of its worker.
#include "FFTDlg.h"

#include <cstdlib>

#include "FFTApp.h"
#include "FileDialog.h"
#include "MsgBox.h"
#include "PathUtil.h"

namespace {
// Checkboxes of the three tables' columns, in the order of the settings record.
constexpr int kDftChecks[11] = {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1025};
constexpr int kIdftChecks[3] = {1026, 1027, 1028};
constexpr int kZikoChecks[3] = {1030, 1031, 1032};
// What the inverse-transform and autocorrelation checkboxes enable, in this order.
constexpr int kIfftSection[] = {1021, 1016, 1000, 1026, 1027, 1028, 1020,
                                1039, 1037, 1038, 1001, 1034, 1036, 1043};
constexpr int kZikoSection[] = {1023, 1030, 1031, 1032, 1022, 1040, 1041, 1042};
constexpr UINT IDR_MAINFRAME = 128;
} // namespace

BEGIN_MESSAGE_MAP(CFFTDlg, CBaseColorDialog)
ON_WM_SYSCOMMAND()
ON_BN_CLICKED(1017, OnBrowseInput)
ON_EN_CHANGE(1015, OnChangeHz)
ON_BN_CLICKED(1018, OnBrowseFFT)
ON_BN_CLICKED(1020, OnBrowseIFFT)
ON_BN_CLICKED(1022, OnBrowseZIKO)
ON_BN_CLICKED(1029, OnCheckIFFT)
ON_BN_CLICKED(1013, OnExecute)
ON_BN_CLICKED(1033, OnCheckZIKO)
ON_BN_CLICKED(1035, OnStop)
END_MESSAGE_MAP()

CFFTDlg::CFFTDlg(CWnd* pParent)
    : CBaseColorDialog(IDD, pParent, RGB(220, 230, 198), ::GetSysColor(COLOR_BTNTEXT), TRUE, FALSE),
      m_pApp(dynamic_cast<CFFTApp*>(AfxGetApp())) {
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), IDR_MAINFRAME);
}

CFFTDlg::~CFFTDlg() {
    // The worker uses the members destroyed after this body: it must have ended first.
    FinishRunForClose();
}

BOOL CFFTDlg::DestroyWindow() {
    // A worker never sees its controls go away under it.
    FinishRunForClose();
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
    DDX_Control(pDX, 1000, m_editCutLow);
    DDX_Control(pDX, 1016, m_editCutHigh);
    DDX_Control(pDX, 1024, m_editRetu);
    DDX_Control(pDX, 1015, m_editHz);
    DDX_Control(pDX, 1044, m_progress);
    DDX_Text(pDX, 1012, m_strInput);
    DDX_Text(pDX, 1015, m_dHz);
    DDX_Text(pDX, 1019, m_strFFT);
    DDX_Text(pDX, 1021, m_strIFFT);
    DDX_Text(pDX, 1023, m_strZIKO);
    DDX_Text(pDX, 1016, m_dCutHigh);
    DDX_Text(pDX, 1000, m_dCutLow);
    DDX_Text(pDX, 1024, m_nRetu);
}

BOOL CFFTDlg::OnInitDialog() {
    CBaseColorDialog::OnInitDialog();
    // The worker reaches the controls through these handles, looked up once here, and reads
    // the checkboxes through readers bound to them.
    for (int id = kFirstItem; id <= kLastItem; ++id) {
        m_hItem[id - kFirstItem] = ::GetDlgItem(m_hWnd, id);
        m_checks[id - kFirstItem].Bind(m_hItem[id - kFirstItem]);
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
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
    for (int i = 0; i < 11; ++i)
        SendDlgItemMessage(kDftChecks[i], BM_SETCHECK, static_cast<WPARAM>(s.m_nDftOutput[i]));
    for (int i = 0; i < 3; ++i)
        SendDlgItemMessage(kIdftChecks[i], BM_SETCHECK, static_cast<WPARAM>(s.m_nIdftOutput[i]));
    for (int i = 0; i < 3; ++i)
        SendDlgItemMessage(kZikoChecks[i], BM_SETCHECK, static_cast<WPARAM>(s.m_nZikoOutput[i]));
    SendDlgItemMessage(1029, BM_SETCHECK, static_cast<WPARAM>(s.m_nIdft));
    OnCheckIFFT();
    SendDlgItemMessage(1033, BM_SETCHECK, static_cast<WPARAM>(s.m_nZiko));
    OnCheckZIKO();
    UpdateData(FALSE);
}

void CFFTDlg::CollectSettings() {
    UpdateData(TRUE);
    if (!m_pApp)
        return;
    CFFTApp& s = *m_pApp;
    s.m_nHz = static_cast<int>(m_dHz);
    s.m_nCutHi = static_cast<int>(m_dCutHigh);
    s.m_nCutLow = static_cast<int>(m_dCutLow);
    s.m_nColumn = m_nRetu;
    auto ticked = [this](int id) { return SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; };
    for (int i = 0; i < 11; ++i)
        s.m_nDftOutput[i] = ticked(kDftChecks[i]) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        s.m_nIdftOutput[i] = ticked(kIdftChecks[i]) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        s.m_nZikoOutput[i] = ticked(kZikoChecks[i]) ? 1 : 0;
    s.m_nIdft = ticked(1029) ? 1 : 0;
    s.m_nZiko = ticked(1033) ? 1 : 0;
    s.SaveSettings();
}

void CFFTDlg::TakeRunSettings() {
    m_run.m_strInput = m_strInput;
    m_run.m_nRetu = m_nRetu;
    m_run.m_dHz = m_dHz;
    m_run.m_dCutLow = m_dCutLow;
    m_run.m_dCutHigh = m_dCutHigh;
    m_run.m_strFFT = m_strFFT;
    m_run.m_strIFFT = m_strIFFT;
    m_run.m_strZIKO = m_strZIKO;
}

// ---- Enabling rules and the sampling frequency ---------------------------------------------
void CFFTDlg::OnCheckIFFT() {
    const BOOL s = static_cast<BOOL>(SendDlgItemMessage(1029, BM_GETCHECK));
    for (int id : kIfftSection)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), s);
}

void CFFTDlg::OnCheckZIKO() {
    const BOOL s = static_cast<BOOL>(SendDlgItemMessage(1033, BM_GETCHECK));
    for (int id : kZikoSection)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), s);
}

void CFFTDlg::OnChangeHz() {
    if (m_bExchanging)
        return;
    CString t;
    GetDlgItemText(1015, t);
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
    const CString base = GetPathDrive(path) + GetPathDir(path) + GetPathTitle(path);
    const CString rest = path.Mid(base.GetLength());
    const bool fits =
        path.Left(base.GetLength()) == base &&
        (rest.IsEmpty() || (rest.GetAt(0) == '.' && rest.Find('/') < 0 && rest.Find('\\') < 0));
    if (fits && !base.IsEmpty())
        return base;
    // A folder or title too long for the splitting buffers: the extension is cut directly.
    int start = 0;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path.GetAt(i) == '/' || path.GetAt(i) == '\\')
            start = i + 1;
    const int dot = path.ReverseFind('.');
    return dot >= start ? path.Left(dot) : path;
}

void CFFTDlg::OnBrowseInput() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "入力データファイル(*.*)|*.*|", this);
    dlg.m_ofn.lpstrTitle = "入力データファイル名";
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
    BrowseResult(m_strFFT, "_FFT.d", "DFT出力ファイル(*.*)|*.*|", "DFT出力ファイル名");
}

void CFFTDlg::OnBrowseIFFT() {
    BrowseResult(m_strIFFT, "_IFFT.d", "IDFT出力ファイル(*.*)|*.*|", "IDFT出力出力ファイル名");
}

void CFFTDlg::OnBrowseZIKO() {
    BrowseResult(m_strZIKO, "_ZIKO.d", "自己相関関数出力ファイル(*.*)|*.*|",
                 "自己相関関数出力出力ファイル名");
}

void CFFTDlg::OnDropFile(CString strPath) {
    UpdateData(TRUE);
    m_strInput = strPath;
    const CString base = GetPathNoExt(strPath);
    m_strFFT = base + "_FFT.d";
    m_strIFFT = base + "_IFFT.d";
    m_strZIKO = base + "_FZIKO.d";
    UpdateData(FALSE);
}

// ---- Run control ----------------------------------------------------------------------------
void CFFTDlg::ThreadFunc() {
    ::EnableWindow(Item(1013), FALSE);
    ::EnableWindow(Item(1035), TRUE);
    RunFourier();
    ::EnableWindow(Item(1013), TRUE);
    ::EnableWindow(Item(1035), FALSE);
    m_nStop = 1;
    m_bRunning = false;
    // A close that came during the run is carried out now that the run is over.
    if (m_bClosing)
        ::PostMessage(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CFFTDlg::OnExecute() {
    if (m_bRunning || m_bClosing)
        return; // a run in progress is never ended by a second Execute
    UpdateData(TRUE);
    m_nStop = 0;
    // Disabled before the worker exists, so that no second Execute can reach ThreadStart.
    ::EnableWindow(Item(1013), FALSE);
    TakeRunSettings();
    m_bRunning = true;
    if (!ThreadStart()) {
        m_bRunning = false;
        ::EnableWindow(Item(1013), TRUE);
    }
}

void CFFTDlg::OnStop() {
    m_nStop = 1;
}

void CFFTDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE) {
        if (m_bClosed)
            return; // the dialog has already been closed
        m_nStop = 1;
        if (IsSysCloseEnabled()) {
            m_bClosing = true;
            if (m_bRunning) {
                // The run stops at its next test, without the question; its worker posts
                // this command again when it has ended, and the window closes then.
                AfxDismissWorkerMessageBoxes();
                return;
            }
            ThreadWait(INFINITE); // a worker past its last message, if any
            m_bClosed = true;
        }
        CollectSettings();
    }
    CBaseColorDialog::OnSysCommand(nID, lParam);
}

void CFFTDlg::FinishRunForClose() {
    if (!m_bRunning && !GetThread())
        return;
    m_nStop = 1;
    m_bClosing = true;
    // Boxes already asked are ended; the worker asks no more while closing.
    while (!ThreadWait(50))
        AfxDismissWorkerMessageBoxes();
}
