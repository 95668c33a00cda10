// The name of the settings key, from "Setting.ini" beside the executable (or, for an installed
// program, in the installed data folder).
#pragma once

#include "AfxString.h"

// Section "SAVE", key "RegPos" of the "Setting.ini" that GetRegistryKeyNameFor finds for the
// running executable; "VARKO" when the file, section or key is missing, or the executable's
// folder is unknown. At most 259 characters.
CString GetRegistryKeyName();
// The same for an executable in exeDir (ending with its separator): its "Setting.ini" beside
// it, else the one in the installed data folder.
CString GetRegistryKeyNameFor(const CString& exeDir);
// The same for the "Setting.ini" in folder (which ends with its separator).
CString GetRegistryKeyNameIn(const CString& folder);
