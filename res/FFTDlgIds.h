// Control numbers of the main dialog's template (102) that code refers to.
#pragma once

enum : int {
    IDD_FFT_DIALOG = 102,

    IDC_CUT_LOW = 1000, // low cut limit (Hz)
    IDC_IFFT_OUT_LABEL = 1001,
    IDC_FFT_LINE = 1002, // spectrum table: 1.行番号 ... 10.振幅虚数部
    IDC_FFT_HZ = 1003,
    IDC_FFT_NORM = 1004,
    IDC_FFT_SQRT = 1005,
    IDC_FFT_RE = 1006,
    IDC_FFT_IM = 1007,
    IDC_FFT_POWER = 1008,
    IDC_FFT_AMPLITUDE = 1009,
    IDC_FFT_AMP_RE = 1010,
    IDC_FFT_AMP_IM = 1011,
    IDC_INPUT = 1012, // input data file
    IDC_EXECUTE = 1013,
    IDC_STATUS = 1014,
    IDC_HZ = 1015, // sampling frequency
    IDC_CUT_HIGH = 1016,
    IDC_BROWSE_INPUT = 1017,
    IDC_BROWSE_FFT = 1018,
    IDC_FFT_OUT = 1019,
    IDC_BROWSE_IFFT = 1020,
    IDC_IFFT_OUT = 1021,
    IDC_BROWSE_ZIKO = 1022,
    IDC_ZIKO_OUT = 1023,
    IDC_COLUMN = 1024,    // data column, 1-based
    IDC_FFT_PHASE = 1025, // spectrum table: 11.位相
    IDC_IFFT_LINE = 1026, // inverse-transform table: 1.行番号, 2.時間, 3.x(t)
    IDC_IFFT_TIME = 1027,
    IDC_IFFT_X = 1028,
    IDC_IFFT_STAGE = 1029, // IFFT計算を行う
    IDC_ZIKO_LINE = 1030,  // autocorrelation table: 1.行番号, 2.時間差, 3.自己相関関数
    IDC_ZIKO_LAG = 1031,
    IDC_ZIKO_R = 1032,
    IDC_ZIKO_STAGE = 1033, // 自己相関関数計算(IFFT結果を使用)を行う
    IDC_CUT_HIGH_LABEL = 1034,
    IDC_STOP = 1035,
    IDC_CUT_LOW_LABEL = 1036,
    IDC_CUT_HIGH_UNIT = 1037,
    IDC_CUT_LOW_UNIT = 1038,
    IDC_IFFT_COLUMNS_GROUP = 1039,
    IDC_ZIKO_COLUMNS_GROUP = 1040,
    IDC_ZIKO_OUT_LABEL = 1041,
    IDC_ZIKO_GROUP = 1042,
    IDC_IFFT_GROUP = 1043,
    IDC_PROGRESS = 1044,
    IDC_GRAPH = 1045, // グラフ表示: the result view of the last run
    IDC_NOTE = 1046,  // below the status line: what the run's reading of its input found

    IDC_FIRST_ITEM = 1000, // the template's numbers run from here ...
    IDC_LAST_ITEM = 1046,  // ... to here

    IDM_GRAPH = 0x0100, // the window menu's command for the result view
    IDM_AUTO_EXECUTE = 0x0110, // the window menu's Execute with the auto reading rules
};
