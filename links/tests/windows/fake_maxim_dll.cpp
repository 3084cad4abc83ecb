// The fake imaging program as an in-process server (tests only).
#include "fake_maxim.h"

#include <objbase.h>

// {26819E05-F8BA-11D2-AA9C-444553540000}
static const CLSID kClass = {0x26819E05, 0xF8BA, 0x11D2, {0xAA, 0x9C, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    *out = nullptr;
    if (clsid != kClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return velmora::fake::classFactory()->QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return velmora::fake::liveObjects() == 0 ? S_OK : S_FALSE;
}
