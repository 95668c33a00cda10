// Dialog data exchange: texts, whole and real numbers between controls and members.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>

#include "Dialog.h"
#include "MsgBox.h"
#include "WndImpl.h"

namespace {
// Thrown by CDataExchange::Fail and caught in CWnd::UpdateData, so one bad field leaves
// DoDataExchange at once and the fields after it are not exchanged.
struct DdxFailure {}; // ends an exchange whose field did not convert

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The field's text without surrounding blanks.
std::string Trimmed(const CString& text) {
    std::string s = text.str();
    // The text kept is the half-open range a to b: " 42 " gives a = 1 and b = 3. When all is
    // blank, a reaches b and the second loop has nothing to do, so the result is empty.
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// A handle without a CWnd gives an empty text, not an error.
CString TextOf(HWND hWnd) {
    CString s;
    if (CWnd* w = CWnd::FromHandle(hWnd))
        w->GetWindowText(s);
    return s;
}

// Writes the control only when its text differs, so EN_CHANGE means a real change.
void WriteIfDifferent(HWND hWnd, const CString& text) {
    if (TextOf(hWnd) != text)
        ::SetWindowText(hWnd, text);
}
} // namespace

// Returns FALSE only for a DdxFailure; other exceptions pass through. Members exchanged before the
// failing field keep their new values, as nothing is rolled back.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DdxFailure&) {
        return FALSE;
    }
    return TRUE;
}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, nIDC);
    // Stored even when null, so after a lookup that found nothing Fail does not focus the control
    // of an earlier field.
    m_hWndLastControl = h;
    return h;
}

void CDataExchange::Fail() {
    // The field that failed gets the focus with its text selected, as the framework does.
    if (m_bSaveAndValidate && m_hWndLastControl) {
        if (CWnd* w = CWnd::FromHandle(m_hWndLastControl)) {
            w->SetFocus();
            w->SendMessage(EM_SETSEL, 0, -1);
        }
    }
    // Outside the condition, so Fail never returns. The callers rely on this: the assignment after
    // their check is reached only with a valid value.
    throw DdxFailure{};
}

CString AfxFormatDouble(double value) {
    char buf[64];
    // Gives the shortest text that reads back as the same double. to_chars writes no terminating
    // null, so the string is built up to r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return CString(std::string(buf, r.ptr));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // The exchange runs again on each UpdateData, and a control that already has its window must
    // not be subclassed twice.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else
        WriteIfDifferent(h, value);
}

static bool ParseLong(const CString& text, long long& out) {
    const std::string s = Trimmed(text);
    if (s.empty())
        return false;
    // strtoll reports overflow through errno and never clears it, so it is reset first. The end
    // check refuses trailing characters: "12a" stops at the "a".
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}

// Whole numbers of a range, with the framework's message when the text is not one of them.
template <typename T>
static void ExchangeWhole(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi,
                          const char* message, const char* format) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // The range is tested in long long, before the cast. For a UINT, "-1" is below 0 and
        // "4294967296" is above the maximum, so both are refused instead of wrapping.
        if (!ParseLong(TextOf(h), v) || v < lo || v > hi) {
            AfxMessageBox(AfxC(QCoreApplication::translate("CDataExchange", message)),
                          MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = static_cast<T>(v);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        WriteIfDifferent(h, text);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeWhole(pDX, nIDC, value, INT32_MIN, INT32_MAX,
                  QT_TRANSLATE_NOOP("CDataExchange", "Please enter a whole number."), "%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeWhole(pDX, nIDC, value, 0, UINT32_MAX,
                  QT_TRANSLATE_NOOP("CDataExchange", "Please enter a positive whole number."),
                  "%u");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        const std::string s = Trimmed(TextOf(h));
        char* end = nullptr;
        errno = 0;
        const double v = s.empty() ? 0.0 : std::strtod(s.c_str(), &end);
        // ERANGE counts only with an infinite result: "1e999" is refused, while a number too small
        // for a double, such as "1e-400", is accepted as strtod rounds it.
        if (s.empty() || end != s.c_str() + s.size() || (errno == ERANGE && std::isinf(v))) {
            AfxMessageBox(
                AfxC(QCoreApplication::translate("CDataExchange", "Please enter a number.")),
                MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = v;
    } else {
        WriteIfDifferent(h, AfxFormatDouble(value));
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
