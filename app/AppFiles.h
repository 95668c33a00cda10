// Where the program finds its own files: beside the executable first, then in the installed
// data folder (<prefix>/share/quavio/), which lies at a fixed place relative to the
// executable's folder, so that any installation prefix works.
#pragma once

#include "AfxString.h"

// The installed data folder and documentation folder for an executable in exeDir (which ends
// with its separator), each ending with '/'; empty when exeDir is empty.
CString GetInstalledDataDir(const CString& exeDir);
CString GetInstalledDocDir(const CString& exeDir);

// The path of the regular file name beside the executable in exeDir, else in the installed data
// folder; empty when it is in neither.
CString FindAppFileIn(const CString& exeDir, const CString& name);

// The help to open: "fft.chm" where FindAppFileIn finds it, else the manual's index in the
// installed documentation folder, in Japanese when japanese is true and in English otherwise
// (the other language when that one is missing); empty when there is none of them.
CString FindHelpIn(const CString& exeDir, bool japanese);
