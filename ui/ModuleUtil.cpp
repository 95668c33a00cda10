// The executable's path, folder and version text, and opening documents on a worker.
#include "ModuleUtil.h"

#include "Module.h"
#include "PathUtil.h"
#include "Shell.h"
#include "Version.h"

#include <climits>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kShowNormal = 1; // SW_SHOWNORMAL

// The thread owns the text through the unique_ptr and frees it when the function ends.
void ShellOpenThreadProc(std::unique_ptr<CString> text) {
    SetCurrentThreadBelowNormal();
    ShellExecuteA(nullptr, "open", *text, nullptr, nullptr, kShowNormal);
}

} // namespace

CString GetModulePath() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        // A result equal to the buffer size means the path was cut, so the buffer doubles and the
        // call repeats. A shorter result leaves room for the terminator and ends the loop.
        DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return CString();
        if (n < buf.size())
            break;
        buf.resize(buf.size() * 2);
    }
    return TrimTrailingBackslashes(CString(buf.data()));
}

CString GetModuleDir() {
    CString path = GetModulePath();
    if (path.IsEmpty())
        return CString();
    return GetPathFolder(path);
}

CString GetFileVersionText(CString modulePath) {
    CString text;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(modulePath, &handle);
    if (size == 0)
        return text;
    std::vector<unsigned char> block(size);
    void* value = nullptr;
    UINT length = 0;
    // The length test guarantees a whole structure before it is copied out of the block.
    if (!GetFileVersionInfoA(modulePath, handle, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return text;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, value, sizeof info);
    text.Format("%d.%d%d", HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                HIWORD(info.dwFileVersionLS));
    return text;
}

BOOL ShellOpenAsync(const CString& text) {
    try {
        // The copy is made before the thread starts, so the caller's string is not read later.
        auto copy = std::make_unique<CString>(text);
        std::thread(ShellOpenThreadProc, std::move(copy)).detach();
        return TRUE;
    } catch (...) {
        // Failing to allocate the copy or to start the thread ends here instead of reaching the
        // caller.
        return FALSE;
    }
}
