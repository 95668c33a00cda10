// File dialogs: the desktop's own chooser for opening and saving (asks before replacing).
#include "FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "WndImpl.h"

namespace {
CFileDialog::Chooser g_chooser;

// "name|pattern|name|pattern||" as Qt name filters ("name (pattern)"), shown by their names
// only (HideNameFilterDetails). "*.*" is every file, as on Windows, also one without a dot.
QStringList NameFilters(const CString& filter) {
    // "Images|*.png;*.jpg|All|*.*||" gives "Images (*.png *.jpg)" and "All (*)". The empty part
    // made by the closing "||" ends the list, and a last name without a pattern is dropped.
    QStringList parts = AfxQ(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p.trimmed() == QLatin1String("*.*"))
                p = QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return out;
}
} // namespace

void CFileDialog::SetChooser(Chooser chooser) {
    // The chooser is shared by every CFileDialog. Setting an empty function brings the Qt dialog
    // back, because DoModal tests g_chooser before each use.
    g_chooser = std::move(chooser);
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""), m_strFileName(lpszFileName ? lpszFileName : ""),
      m_strFilter(lpszFilter ? lpszFilter : "") {
    m_ofn.Flags = dwFlags;
    // Points into the buffer of m_strDefExt, so it holds only while that string is unchanged.
    // DoModal takes the suffix from m_strDefExt, but reads the title, flags and initial folder
    // from m_ofn, which a caller can therefore set between construction and DoModal.
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

INT_PTR CFileDialog::DoModal() {
    CString path;
    int result = IDCANCEL;
    if (g_chooser) {
        result = g_chooser(*this, path);
    } else {
        QWidget* owner = m_pParentWnd && m_pParentWnd->GetAfxWindow()
                             ? m_pParentWnd->GetAfxWindow()->Widget()->window()
                             : AfxOwnerWidget();
        QFileDialog dlg(owner, AfxQ(m_ofn.lpstrTitle));
        dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dlg.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Replacing an existing file is confirmed only when asked for, as OFN_OVERWRITEPROMPT.
        dlg.setOption(QFileDialog::DontConfirmOverwrite,
                      m_bOpenFileDialog || !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
        const QStringList filters = NameFilters(m_strFilter);
        if (!filters.isEmpty()) {
            dlg.setOption(QFileDialog::HideNameFilterDetails);
            dlg.setNameFilters(filters);
        }
        if (!m_strDefExt.IsEmpty())
            dlg.setDefaultSuffix(AfxQ(m_strDefExt));
        if (m_ofn.lpstrInitialDir)
            dlg.setDirectory(AfxQ(m_ofn.lpstrInitialDir));
        // This comes after lpstrInitialDir, so a folder in the suggested name wins over it.
        // QFileInfo reports "." as the path of a bare name, which leaves the folder chosen so far
        // in place.
        if (!m_strFileName.IsEmpty()) {
            const QFileInfo info(AfxQ(m_strFileName));
            if (!info.path().isEmpty() && info.path() != ".")
                dlg.setDirectory(info.path());
            dlg.selectFile(info.fileName());
        }
        dlg.setWindowModality(Qt::ApplicationModal);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            path = AfxC(dlg.selectedFiles().first());
            result = IDOK;
        }
    }
    // Both the chooser and the Qt dialog pass through here. After a cancel the path of an earlier
    // successful run stays, and the getters below go on reporting it.
    if (result == IDOK)
        m_strPathName = path;
    return result;
}

CString CFileDialog::GetPathName() const {
    return m_strPathName;
}
CString CFileDialog::GetFileName() const {
    return AfxC(QFileInfo(AfxQ(m_strPathName)).fileName());
}
// The part after the last dot, without the dot: "archive.tar.gz" gives "gz" here and "archive.tar"
// from GetFileTitle.
CString CFileDialog::GetFileExt() const {
    return AfxC(QFileInfo(AfxQ(m_strPathName)).suffix());
}
CString CFileDialog::GetFileTitle() const {
    return AfxC(QFileInfo(AfxQ(m_strPathName)).completeBaseName());
}
