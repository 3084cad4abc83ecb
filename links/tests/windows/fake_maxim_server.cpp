// The fake imaging program as an out-of-process server (tests only). "/regserver" registers
// the class for both fakes in the test prefix: LocalServer32 is this program, InprocServer32
// the fake_maxim.dll beside it; the link's tests choose one by the server context they ask for.
#include "fake_maxim.h"
#include "fake_script.h"

#include <objbase.h>

#include <cwchar>
#include <string>

namespace {

// {26819E05-F8BA-11D2-AA9C-444553540000}
const CLSID kClass = {0x26819E05, 0xF8BA, 0x11D2, {0xAA, 0x9C, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Creates the key if it is not there; a null name sets the key's default value. The size is in
// bytes and includes the closing null, as REG_SZ asks.
bool setValue(const std::wstring &key, const wchar_t *name, const std::wstring &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                   DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

// Returns the process exit code. The && chain stops at the first failure, and values already
// written stay.
int registerServers()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut short, so it must not be registered.
    if (n == 0 || n == MAX_PATH)
        return 1;
    const std::wstring exe(path);
    // Keeps the folder with its last separator: C:\t\a.exe gives C:\t\fake_maxim.dll.
    const std::wstring dll = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"fake_maxim.dll";
    const std::wstring key = L"Software\\Classes\\CLSID\\" VELMORA_FAKE_CLASS_TEXT;
    const bool ok = setValue(key, nullptr, L"Fake imaging program")
                    && setValue(key + L"\\LocalServer32", nullptr, exe)
                    && setValue(key + L"\\InprocServer32", nullptr, dll)
                    && setValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    return ok ? 0 : 1;
}

// Ends main's message loop. It must run on main's thread, because PostQuitMessage posts to the
// calling thread's queue.
void quit() { PostQuitMessage(0); }

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "/regserver")
        return registerServers();

    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    // Both are set before the class is registered, since clients can connect from then on.
    velmora::fake::setMayExit(true);
    velmora::fake::setOnLastRelease(quit);
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(kClass, velmora::fake::classFactory(), CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie))) {
        CoUninitialize();
        return 1;
    }
    MSG msg;
    // Calls from clients reach this apartment through the message loop. It ends on WM_QUIT, which
    // gives 0, and on an error, which gives -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return 0;
}
