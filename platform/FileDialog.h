// CFileDialog: the desktop's own file chooser for opening and for saving.
#pragma once

#include <functional>

#include "Dialog.h"

constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

struct OPENFILENAMEA {
    DWORD Flags = 0;
    LPCSTR lpstrTitle = nullptr;
    LPCSTR lpstrDefExt = nullptr;
    LPCSTR lpstrInitialDir = nullptr;
};

class CFileDialog : public CDialog {
public:
    // lpszFilter: "name|pattern|name|pattern||" as the framework writes it.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAMEA m_ofn;

    // The chooser as a replaceable function (tests): given the dialog, returns IDOK with the
    // chosen path, or IDCANCEL.
    using Chooser = std::function<int(const CFileDialog& dlg, CString& path)>;
    static void SetChooser(Chooser chooser);

    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    CString m_strFilter;

private:
    CString m_strPathName;
};
