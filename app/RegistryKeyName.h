// The name of the settings key, from "Setting.ini" beside the executable.
#pragma once

#include "AfxString.h"

// Section "SAVE", key "RegPos" of "Setting.ini" in the executable's folder; "VARKO" when the
// file, section or key is missing, or the executable's folder is unknown. At most 259
// characters.
CString GetRegistryKeyName();
// The same for the "Setting.ini" in folder (which ends with its separator).
CString GetRegistryKeyNameIn(const CString& folder);
