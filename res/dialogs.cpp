// Dialog templates: 102 the main dialog, 100 the about dialog (dialog units, UTF-8 texts), in
// Japanese and in English. The English main dialog is laid out wider for its longer texts; both
// have the same controls in the same order (a test holds them to that).
#include <iterator>

#include "QuavioResources.h"
#include "Resources.h"

// The maker's home page, the about dialog's link caption and address.
#define QUAVIO_HOMEPAGE "https://quavio.example.org/"

namespace {
// Has no WS_TABSTOP of its own: the run, stop and graph buttons add it, while the browse buttons
// leave it out so that Tab goes from one field to the next without stopping at them.
constexpr DWORD kPush = BS_PUSHBUTTON;
// An automatic check box flips its own mark when clicked, so the dialog needs no handler just to
// keep the mark right.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text scroll sideways; without it a single-line edit accepts no more than
// fits its width, too little for a long file path.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// No SS_NOPREFIX here, so a single "&" in such a text would be taken as a mnemonic marker and a
// literal one must be doubled. WS_GROUP starts a new group at the label, which bounds how far the
// arrow keys move among controls.
constexpr DWORD kText = SS_LEFT | WS_GROUP;
// Only a frame with a caption: it is no tab stop and does not own the controls drawn inside it.
// Moving a group means moving its frame and every control within it.
constexpr DWORD kGroup = BS_GROUPBOX;

// An entry is number, class, text, style, then x, y, width and height. In a Windows dialog the
// list order is also the tab order, so moving an entry changes where Tab goes. The numbers are
// those of FFTDlgIds.h and must agree with it; -1 marks items that are not addressed by number.
// Stop and the graph button start disabled until code enables them. The status line, note and
// progress bar are stacked one unit apart: 329 + 8 = 337, then 338 + 8 = 346, then 347.
const AfxDlgItem kMainItems[] = {
    {1013, "BUTTON", "実行(&C)", kPush | WS_TABSTOP, 260, 327, 73, 32},
    {1035, "BUTTON", "停止(&S)", kPush | WS_TABSTOP | WS_DISABLED, 338, 327, 73, 32},
    {1045, "BUTTON", "グラフ表示(&G)", kPush | WS_TABSTOP | WS_DISABLED, 330, 262, 73, 20},
    {1012, "EDIT", "", kEdit, 15, 29, 187, 15},
    {1017, "BUTTON", "参照...", kPush, 203, 29, 28, 16},
    {1015, "EDIT", "", kEdit, 251, 28, 42, 16},
    {1024, "EDIT", "", kEdit, 320, 28, 42, 16},
    {1019, "EDIT", "", kEdit, 14, 90, 187, 15},
    {1018, "BUTTON", "参照...", kPush, 202, 90, 28, 16},
    {1002, "BUTTON", "1.行番号", kCheck, 244, 75, 41, 10},
    {1003, "BUTTON", "2.Hz", kCheck, 244, 87, 28, 10},
    {1004, "BUTTON", "3.X(k)**2", kCheck, 244, 99, 41, 10},
    {1005, "BUTTON", "4.√X(k)**2", kCheck, 244, 111, 50, 10},
    {1006, "BUTTON", "5.X(k).re", kCheck, 297, 75, 39, 10},
    {1007, "BUTTON", "6.X(k).im", kCheck, 297, 87, 41, 10},
    {1008, "BUTTON", "7.パワースペクトル", kCheck, 297, 99, 66, 10},
    {1009, "BUTTON", "8.振幅", kCheck, 297, 111, 34, 10},
    {1010, "BUTTON", "9.振幅実数部", kCheck, 364, 75, 55, 10},
    {1011, "BUTTON", "10.振幅虚数部", kCheck, 364, 87, 54, 10},
    {1025, "BUTTON", "11.位相", kCheck, 364, 99, 38, 10},
    {1029, "BUTTON", "IFFT計算を行う", kCheck, 19, 152, 85, 20},
    {1021, "EDIT", "", kEdit, 15, 192, 187, 15},
    {1020, "BUTTON", "参照...", kPush, 203, 192, 28, 16},
    {1016, "EDIT", "", kEdit, 247, 160, 42, 16},
    {1000, "EDIT", "", kEdit, 247, 195, 42, 16},
    {1026, "BUTTON", "1.行番号", kCheck, 336, 167, 41, 10},
    {1027, "BUTTON", "2.時間", kCheck, 336, 179, 34, 10},
    {1028, "BUTTON", "3.x(t)", kCheck, 336, 191, 41, 10},
    {1033, "BUTTON", "自己相関関数計算(IFFT結果を使用)を行う", kCheck, 17, 245, 140, 10},
    {1023, "EDIT", "", kEdit, 14, 278, 187, 15},
    {1022, "BUTTON", "参照...", kPush, 202, 278, 28, 16},
    {1030, "BUTTON", "1.行番号", kCheck, 247, 253, 41, 10},
    {1031, "BUTTON", "2.時間差", kCheck, 247, 265, 41, 10},
    {1032, "BUTTON", "3.自己相関関数", kCheck, 247, 277, 64, 10},
    {-1, "STATIC", "インプットデータファイル", kText, 11, 18, 71, 8},
    {-1, "STATIC", "サンプリングHz", kText, 247, 19, 44, 8},
    {-1, "STATIC", "Hz", kText, 295, 34, 8, 8},
    {1034, "STATIC", "高周波数カット", kText, 242, 149, 44, 8},
    {1037, "STATIC", "Hz以上", kText, 291, 166, 22, 8},
    {1014, "STATIC", "プログラムは実行していません", kText, 28, 329, 191, 8},
    {1044, "msctls_progress32", "", WS_BORDER | PBS_SMOOTH, 27, 347, 191, 13},
    {1046, "STATIC", "", kText | SS_NOTIFY, 28, 338, 191, 8},
    {1036, "STATIC", "低周波数カット", kText, 242, 184, 44, 8},
    {1038, "STATIC", "Hz以下", kText, 291, 201, 22, 8},
    {-1, "STATIC", "FFT出力ファイル", kText, 10, 78, 50, 8},
    {1001, "STATIC", "IFFT出力ファイル", kText, 14, 180, 52, 8},
    {1041, "STATIC", "自己相関出力ファイル", kText, 10, 266, 66, 8},
    {-1, "BUTTON", "入力ファイル設定", kGroup, 7, 7, 420, 44},
    {-1, "STATIC", "データ列指定", kText, 316, 19, 40, 8},
    {-1, "STATIC", "列目", kText, 364, 34, 15, 8},
    {-1, "BUTTON", "FFT(離散フーリエ変換)出力設定", kGroup, 7, 56, 420, 76},
    {1043, "BUTTON", "IFFT(逆離散フーリエ変換)出力設定", kGroup, 7, 136, 420, 82},
    {1042, "BUTTON", "自己相関関数出力設定", kGroup, 7, 229, 420, 77},
    {1040, "BUTTON", "出力項目", kGroup, 237, 239, 77, 56},
    {1039, "BUTTON", "出力項目", kGroup, 330, 152, 59, 56},
    {-1, "BUTTON", "出力項目", kGroup, 237, 64, 184, 62},
    {-1, "BUTTON", "作業状況", kGroup, 7, 313, 236, 55},
};

// The main dialog in English: the same controls, wider browse buttons, checkbox columns and
// status line.
const AfxDlgItem kMainItemsEnglish[] = {
    {1013, "BUTTON", "&Run", kPush | WS_TABSTOP, 316, 327, 73, 32},
    {1035, "BUTTON", "&Stop", kPush | WS_TABSTOP | WS_DISABLED, 396, 327, 73, 32},
    {1045, "BUTTON", "Show &Graph", kPush | WS_TABSTOP | WS_DISABLED, 372, 262, 86, 20},
    {1012, "EDIT", "", kEdit, 15, 29, 180, 15},
    {1017, "BUTTON", "Browse...", kPush, 197, 29, 42, 16},
    {1015, "EDIT", "", kEdit, 251, 28, 42, 16},
    {1024, "EDIT", "", kEdit, 344, 28, 42, 16},
    {1019, "EDIT", "", kEdit, 14, 90, 180, 15},
    {1018, "BUTTON", "Browse...", kPush, 196, 90, 42, 16},
    {1002, "BUTTON", "1.Line no.", kCheck, 251, 75, 56, 10},
    {1003, "BUTTON", "2.Hz", kCheck, 251, 87, 30, 10},
    {1004, "BUTTON", "3.X(k)**2", kCheck, 251, 99, 50, 10},
    {1005, "BUTTON", "4.√X(k)**2", kCheck, 251, 111, 54, 10},
    {1006, "BUTTON", "5.X(k).re", kCheck, 309, 75, 50, 10},
    {1007, "BUTTON", "6.X(k).im", kCheck, 309, 87, 50, 10},
    {1008, "BUTTON", "7.Power spectrum", kCheck, 309, 99, 76, 10},
    {1009, "BUTTON", "8.Amplitude", kCheck, 309, 111, 60, 10},
    {1010, "BUTTON", "9.Amplitude (re)", kCheck, 388, 75, 80, 10},
    {1011, "BUTTON", "10.Amplitude (im)", kCheck, 388, 87, 80, 10},
    {1025, "BUTTON", "11.Phase", kCheck, 388, 99, 50, 10},
    {1029, "BUTTON", "Compute the inverse FFT", kCheck, 19, 152, 110, 20},
    {1021, "EDIT", "", kEdit, 15, 192, 180, 15},
    {1020, "BUTTON", "Browse...", kPush, 197, 192, 42, 16},
    {1016, "EDIT", "", kEdit, 251, 160, 42, 16},
    {1000, "EDIT", "", kEdit, 251, 195, 42, 16},
    {1026, "BUTTON", "1.Line no.", kCheck, 366, 167, 60, 10},
    {1027, "BUTTON", "2.Time", kCheck, 366, 179, 60, 10},
    {1028, "BUTTON", "3.x(t)", kCheck, 366, 191, 60, 10},
    {1033, "BUTTON", "Compute the autocorrelation (from the IFFT result)", kCheck, 17, 245, 224,
     10},
    {1023, "EDIT", "", kEdit, 14, 278, 180, 15},
    {1022, "BUTTON", "Browse...", kPush, 196, 278, 42, 16},
    {1030, "BUTTON", "1.Line no.", kCheck, 257, 253, 84, 10},
    {1031, "BUTTON", "2.Time lag", kCheck, 257, 265, 84, 10},
    {1032, "BUTTON", "3.Autocorrelation", kCheck, 257, 277, 84, 10},
    {-1, "STATIC", "Input data file", kText, 11, 18, 90, 8},
    {-1, "STATIC", "Sampling rate", kText, 251, 19, 80, 8},
    {-1, "STATIC", "Hz", kText, 295, 34, 10, 8},
    {1034, "STATIC", "High-frequency cut", kText, 251, 149, 90, 8},
    {1037, "STATIC", "Hz and above", kText, 295, 166, 56, 8},
    {1014, "STATIC", "Not running", kText, 15, 329, 282, 8},
    {1044, "msctls_progress32", "", WS_BORDER | PBS_SMOOTH, 15, 347, 282, 13},
    {1046, "STATIC", "", kText | SS_NOTIFY, 15, 338, 282, 8},
    {1036, "STATIC", "Low-frequency cut", kText, 251, 184, 90, 8},
    {1038, "STATIC", "Hz and below", kText, 295, 201, 56, 8},
    {-1, "STATIC", "FFT output file", kText, 10, 78, 90, 8},
    {1001, "STATIC", "IFFT output file", kText, 14, 180, 90, 8},
    {1041, "STATIC", "Autocorrelation output file", kText, 10, 266, 120, 8},
    {-1, "BUTTON", "Input file", kGroup, 7, 7, 466, 44},
    {-1, "STATIC", "Data column", kText, 344, 19, 70, 8},
    {-1, "STATIC", "(1 = the first)", kText, 390, 34, 70, 8},
    {-1, "BUTTON", "FFT (discrete Fourier transform) output", kGroup, 7, 56, 466, 76},
    {1043, "BUTTON", "IFFT (inverse discrete Fourier transform) output", kGroup, 7, 136, 466, 82},
    {1042, "BUTTON", "Autocorrelation output", kGroup, 7, 229, 466, 77},
    {1040, "BUTTON", "Columns", kGroup, 249, 239, 100, 56},
    {1039, "BUTTON", "Columns", kGroup, 358, 152, 80, 56},
    {-1, "BUTTON", "Columns", kGroup, 244, 64, 226, 62},
    {-1, "BUTTON", "Progress", kGroup, 7, 313, 298, 55},
};

// Serves both languages, so its texts have to suit either. 1044 and 1018 are also the main
// dialog's progress bar and a browse button; numbers need to be unique only within one dialog, so
// look them up in the right window. The text of an SS_ICON static names the icon resource and is
// not shown as words. BS_DEFPUSHBUTTON makes Enter press OK.
const AfxDlgItem kAboutItems[] = {
    {-1, "STATIC", "128", SS_ICON, 72, 28, 20, 20},
    {1044, "STATIC", "Quavio Version 1.12", SS_CENTER | SS_NOPREFIX | WS_GROUP, 17, 61, 130, 8},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 48, 117, 68, 27},
    {1018, "BUTTON", QUAVIO_HOMEPAGE, BS_PUSHBUTTON | WS_TABSTOP, 17, 98, 130, 14},
};

// Dialog units are derived from the font named here, so another font or point size rescales every
// rectangle in the item lists. The size must follow the items: the widest frames end at 7 + 420 =
// 427 of 434 and the lowest at 313 + 55 = 368 of 375, leaving the same margin of 7 as on the left
// and top. WS_EX_APPWINDOW gives the main dialog, a popup, its own taskbar button.
const AfxDlgTemplate kTemplates[] = {
    {102, "Quavio", "ＭＳ Ｐゴシック", 9,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
     WS_EX_APPWINDOW, 0, 0, 434, 375, kMainItems, static_cast<int>(std::size(kMainItems))},
    {100, "Quavioのバージョン情報", "ＭＳ Ｐゴシック", 9,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 166, 193,
     kAboutItems, static_cast<int>(std::size(kAboutItems))},
};

// Keeps the numbers 102 and 100, so code can name a dialog without regard to language. The main
// dialog is 46 units wider, 480 against 434, as are its outer frames, 466 against 420, which keeps
// the right margin at 7. A change of style or font belongs in both tables.
const AfxDlgTemplate kTemplatesEnglish[] = {
    {102, "Quavio", "ＭＳ Ｐゴシック", 9,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
     WS_EX_APPWINDOW, 0, 0, 480, 375, kMainItemsEnglish,
     static_cast<int>(std::size(kMainItemsEnglish))},
    {100, "About Quavio", "ＭＳ Ｐゴシック", 9,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 166, 193,
     kAboutItems, static_cast<int>(std::size(kAboutItems))},
};
} // namespace

// The tables and item lists are constants with static storage, so the pointers passed on stay
// valid for the whole run.
void QuavioRegisterDialogs() {
    // Both calls register the same two numbers; the language argument is what tells the sets
    // apart. A dialog added to one table needs its counterpart in the other, while the counts
    // follow the arrays by themselves.
    AfxRegisterDialogTemplates(kTemplates, static_cast<int>(std::size(kTemplates)),
                               Language::Japanese);
    AfxRegisterDialogTemplates(kTemplatesEnglish, static_cast<int>(std::size(kTemplatesEnglish)),
                               Language::English);
}
