// The settings key named in Setting.ini (section SAVE, key RegPos), VARKO without one.
#include "RegistryKeyName.h"

#include "AppFiles.h"
#include "IniCreate.h"
#include "ModuleUtil.h"
#include "PathUtil.h"

CString GetRegistryKeyNameIn(const CString& folder) {
    // Without a folder the name would be looked up in the working folder: not ours.
    if (folder.IsEmpty())
        return CString("VARKO");
    CIniCreate ini;
    ini.SetPath(folder + "Setting.ini");
    return ini.GetString("SAVE", "RegPos", "VARKO");
}

CString GetRegistryKeyNameFor(const CString& exeDir) {
    const CString file = FindAppFileIn(exeDir, "Setting.ini");
    return GetRegistryKeyNameIn(file.IsEmpty() ? exeDir : GetPathFolder(file));
}

CString GetRegistryKeyName() {
    return GetRegistryKeyNameFor(GetModuleDir());
}
