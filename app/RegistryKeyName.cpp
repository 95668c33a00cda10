#include "RegistryKeyName.h"

#include "IniCreate.h"
#include "ModuleUtil.h"

CString GetRegistryKeyNameIn(const CString& folder) {
    // Without a folder the name would be looked up in the working folder: not ours.
    if (folder.IsEmpty())
        return CString("VARKO");
    CIniCreate ini;
    ini.SetPath(folder + "Setting.ini");
    return ini.GetString("SAVE", "RegPos", "VARKO");
}

CString GetRegistryKeyName() {
    return GetRegistryKeyNameIn(GetModuleDir());
}
