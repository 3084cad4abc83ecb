#pragma once

#include <windows.h>

/// The fake imaging program's automation object, for tests only: a class factory whose objects
/// answer the seven dispatch identifiers from fake_script.h and the tests' control identifiers.
namespace velmora::fake {

/// The class factory (one per process, never freed).
IClassFactory *classFactory();
/// Objects alive; the out-of-process server ends when it drops to 0.
long liveObjects();
/// Called when the last object goes: the out-of-process server quits there.
void setOnLastRelease(void (*callback)());
/// True in the out-of-process server, which ends its process at a step that says so.
void setMayExit(bool mayExit);

} // namespace velmora::fake
