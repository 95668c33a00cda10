// Dropped files: WM_DROPFILES with a drop handle, counts, names in drop order, cut names.
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
// Dialog that turns a drop into plain data: DropFilesOn delivers files to its widget, WM_DROPFILES
// leads to OnDropFiles, and that copies count and names into members the tests read. bufferSize
// sets how much room a name gets.
class CDropDlg : public CDialog {
public:
    CDropDlg() : CDialog(102) {}
    UINT count = 0;
    std::vector<std::string> names;
    UINT bufferSize = MAX_PATH;
    void OnDropFiles(HDROP hDrop) {
        // The index 0xFFFFFFFF asks for the number of files and needs no buffer.
        count = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The buffer starts zero-filled and its size includes the terminator, so a name can
            // take up bufferSize - 1 bytes.
            std::vector<char> buf(bufferSize);
            DragQueryFile(hDrop, i, buf.data(), bufferSize);
            names.emplace_back(buf.data());
        }
        // Releases the drop handle, so all names must have been copied by now.
        DragFinish(hDrop);
        CDialog::OnDropFiles(hDrop);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDropDlg, CDialog)
ON_WM_DROPFILES()
END_MESSAGE_MAP()
} // namespace

TEST(DropFiles, NamesArriveInDropOrder) {
    CDropDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.DragAcceptFiles(TRUE);
    DropFilesOn(WidgetOf(&dlg), {"/data/wave.txt", "/データ/二.txt", "/tmp/c d.txt"});
    EXPECT_EQ(dlg.count, 3u);
    EXPECT_EQ(dlg.names,
              (std::vector<std::string>{"/data/wave.txt", "/データ/二.txt", "/tmp/c d.txt"}));
}

TEST(DropFiles, LongNameIsCutToTheBuffer) {
    CDropDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.DragAcceptFiles(TRUE);
    // 401 characters are more than MAX_PATH, which is 260, so 259 of them are kept and the last
    // byte holds the terminator.
    const QString longName = "/" + QString(400, 'a');
    DropFilesOn(WidgetOf(&dlg), {longName});
    ASSERT_EQ(dlg.names.size(), 1u);
    EXPECT_EQ(dlg.names[0].size(), static_cast<size_t>(MAX_PATH - 1));
    EXPECT_EQ(dlg.names[0], longName.left(MAX_PATH - 1).toStdString());
}

TEST(DropFiles, WindowThatDoesNotAcceptFilesGetsNothing) {
    CDropDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    // DragAcceptFiles was not called, so the handler must not run and count keeps its initial 0.
    DropFilesOn(WidgetOf(&dlg), {"/data/wave.txt"});
    EXPECT_EQ(dlg.count, 0u);
}
