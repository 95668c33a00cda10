// The platform tests' own dialog templates, icons and accelerator table.
#include "TestResources.h"

#include <QIcon>
#include <QPixmap>
#include <iterator>

#include "Resources.h"

namespace {
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// WS_GROUP on a text starts a new group, so arrow keys do not move from the controls before it to
// those after it.
constexpr DWORD kText = SS_LEFT | WS_GROUP;

// A form with the kinds of control the tests drive: buttons, edits, checkboxes, texts, a
// group box and a progress bar, in a Japanese dialog font.
const AfxDlgItem kFormItems[] = {
    {1013, "BUTTON", "実行(&C)", kPush, 260, 327, 73, 32},
    {1035, "BUTTON", "停止(&S)", kPush | WS_DISABLED, 338, 327, 73, 32},
    {1012, "EDIT", "", kEdit, 15, 29, 187, 15},
    {1015, "EDIT", "", kEdit, 251, 28, 42, 16},
    {1024, "EDIT", "", kEdit, 320, 28, 42, 16},
    {1002, "BUTTON", "1.行番号", kCheck, 244, 75, 41, 10},
    {1003, "BUTTON", "2.Hz", kCheck, 244, 87, 28, 10},
    {1005, "BUTTON", "4.√X(k)**2", kCheck, 244, 111, 50, 10},
    {1011, "BUTTON", "10.振幅虚数部", kCheck, 364, 87, 54, 10},
    {1029, "BUTTON", "IFFT計算を行う", kCheck, 19, 152, 85, 20},
    {1000, "EDIT", "", kEdit, 247, 195, 42, 16},
    {1033, "BUTTON", "自己相関関数計算(IFFT結果を使用)を行う", kCheck, 17, 245, 140, 10},
    {-1, "STATIC", "サンプリングHz", kText, 247, 19, 44, 8},
    {1034, "STATIC", "高周波数カット", kText, 242, 149, 44, 8},
    {1014, "STATIC", "プログラムは実行していません", kText, 28, 329, 191, 8},
    {1044, "msctls_progress32", "", WS_BORDER | PBS_SMOOTH, 27, 347, 191, 13},
    {1043, "BUTTON", "IFFT(逆離散フーリエ変換)出力設定", BS_GROUPBOX, 7, 136, 420, 82},
};

// The icon control's text, 128, matches the id of an icon in kIcons. Ids need to be unique within
// one template only: 1044 is a text here and the progress bar in the form.
const AfxDlgItem kBoxItems[] = {
    {-1, "STATIC", "128", SS_ICON, 72, 28, 20, 20},
    {1044, "STATIC", "Version 1.0", SS_CENTER | SS_NOPREFIX | WS_GROUP, 17, 61, 130, 8},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 48, 117, 68, 27},
};

// The templates refer to the item arrays above, which have static storage, so the pointers stay
// valid for the whole run. The counts come from std::size, and adding a control needs no second
// change.
const AfxDlgTemplate kTemplates[] = {
    {102, "Quavio", "ＭＳ Ｐゴシック", 9,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
     WS_EX_APPWINDOW, 0, 0, 434, 375, kFormItems, static_cast<int>(std::size(kFormItems))},
    {100, "box", "ＭＳ Ｐゴシック", 9,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 166, 193, kBoxItems,
     static_cast<int>(std::size(kBoxItems))},
};

// FVIRTKEY makes the entry match a virtual key code and not a character. No modifier flag is set,
// so it stands for F10 pressed alone.
const ACCEL kAccel[] = {{FVIRTKEY | FNOINVERT, VK_F10, ID_APP_ABOUT}};
const AfxAccelTable kAccelTables[] = {{129, kAccel, static_cast<int>(std::size(kAccel))}};

// A new QPixmap has undefined content, so it must be filled before use.
QPixmap Filled(int size, Qt::GlobalColor color) {
    QPixmap pm(size, size);
    pm.fill(color);
    return pm;
}
// With both sizes present, a request for 16 or 32 pixels finds a pixmap of its own and needs no
// scaling.
QIcon TwoSizes() {
    QIcon icon;
    icon.addPixmap(Filled(16, Qt::darkGreen));
    icon.addPixmap(Filled(32, Qt::darkGreen));
    return icon;
}
// Has 32 pixels only, so a smaller request has to be met by scaling down.
QIcon OneSize() {
    return QIcon(Filled(32, Qt::darkBlue));
}
// The table holds functions, not finished icons: a QPixmap needs a running QApplication, which
// does not exist yet when static objects are initialised.
const AfxIconResource kIcons[] = {{128, TwoSizes}, {136, OneSize}};
} // namespace

// Must run before a test creates dialog 100 or 102, or loads icon 128 or 136, by number.
void RegisterTestResources() {
    AfxRegisterDialogTemplates(kTemplates, static_cast<int>(std::size(kTemplates)));
    AfxRegisterAcceleratorTables(kAccelTables, static_cast<int>(std::size(kAccelTables)));
    AfxRegisterIcons(kIcons, static_cast<int>(std::size(kIcons)));
}
