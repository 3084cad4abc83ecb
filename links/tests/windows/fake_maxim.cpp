/*
 * Answers late-bound COM calls from a script of steps. Script, position and counters sit in one
 * State per process, shared by every object, so a control call on one object changes what the
 * others report. Invoke passes identifiers from SelectScript up to control(), which chooses script
 * and step; the others read the current step, and give() turns its value into a VARIANT or a
 * fault. Select the script before the step, because selecting one goes back to before its first
 * step.
 */
#include "fake_maxim.h"

#include "fake_script.h"

#include <oleauto.h>

#include <cstdlib>
#include <string>

namespace velmora::fake {

namespace {

// SelectScript resets step, raised and down but leaves the counters, so a test that counts has to
// compare before and after.
struct State {
    int script = 0;
    // -1 stands before the first step, where the properties read as empty.
    int step = -1;
    // A measurement is waiting: set on entering a step marked fresh, cleared by reading identifier
    // 52.
    bool raised = false;
    bool down = false;
    bool mayExit = false;
    bool selfRunning = false; ///< raises the next step when the last one was read

    long switchPuts = 0;
    long creations = 0;
    long live = 0;
    void (*onLastRelease)() = nullptr;
};

// The environment variable carries the script's number. atoi makes 0 of text that is no number, so
// script 0 then runs.
State startingState()
{
    State s;
    if (const char *number = std::getenv(kSelfRunningScript)) {
        s.script = std::atoi(number);
        s.selfRunning = true;
    }
    return s;
}

State &state()
{
    // Built on first use, so the environment is read once and later changes to it have no effect.
    static State s = startingState();
    return s;
}

/// A self-running script moves on when the program asks for a measurement and has read the
/// last one; past the last step nothing new comes.
void advanceSelfRunning(State &s)
{
    if (!s.selfRunning || s.raised || s.step + 1 >= int(script(s.script).size()))
        return;
    ++s.step;
    // A step that is not fresh leaves raised false, so the next request moves on again: such a
    // step lasts for one request.
    s.raised = script(s.script)[std::size_t(s.step)].fresh;
}

// Widens byte by byte, which is right for ASCII text only. The receiver of the string has to free
// it.
BSTR bstr(const char *text)
{
    const std::string s(text);
    return SysAllocStringLen(std::wstring(s.begin(), s.end()).c_str(), UINT(s.size()));
}

// Fills out for a plain value; a text becomes a new BSTR that passes to the caller. A fault leaves
// out untouched and describes itself in info.
HRESULT give(const Value &value, VARIANT *out, EXCEPINFO *info)
{
    switch (value.kind) {
    case Kind::Empty:
        out->vt = VT_EMPTY;
        return S_OK;
    case Kind::Bool:
        out->vt = VT_BOOL;
        out->boolVal = value.number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case Kind::R4:
        out->vt = VT_R4;
        out->fltVal = float(value.number);
        return S_OK;
    case Kind::R8:
        out->vt = VT_R8;
        out->dblVal = value.number;
        return S_OK;
    case Kind::Text:
        out->vt = VT_BSTR;
        out->bstrVal = bstr(value.text);
        return S_OK;
    case Kind::Fault:
        // A caller may pass no EXCEPINFO; it then gets the error code alone.
        if (info) {
            *info = EXCEPINFO{};
            info->bstrSource = bstr(kFaultSource);
            info->bstrDescription = bstr(value.text);
            info->scode = kFaultCode;
        }
        return DISP_E_EXCEPTION;
    }
    return E_UNEXPECTED;
}

// Null before the first step and past the last; callers must check.
const Step *currentStep()
{
    const State &s = state();
    const std::vector<Step> &steps = script(s.script);
    return s.step >= 0 && s.step < int(steps.size()) ? &steps[std::size_t(s.step)] : nullptr;
}

HRESULT control(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result)
{
    State &s = state();
    // A read returns a counter; any other call is a command with exactly one argument.
    if (flags & DISPATCH_PROPERTYGET) {
        if (!result)
            return E_POINTER;
        result->vt = VT_I4;
        if (id == SwitchPuts)
            result->lVal = s.switchPuts;
        else if (id == Creations)
            result->lVal = s.creations;
        else
            return DISP_E_MEMBERNOTFOUND;
        return S_OK;
    }
    if (params->cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    VARIANT number;
    VariantInit(&number);
    // Accepts whatever converts to a long. A VT_I4 owns no memory, so number needs no
    // VariantClear.
    if (FAILED(VariantChangeType(&number, &params->rgvarg[0], 0, VT_I4)))
        return DISP_E_TYPEMISMATCH;
    switch (id) {
    case SelectScript:
        s.script = number.lVal;
        s.step = -1;
        s.raised = false;
        s.down = false;
        return S_OK;
    case GoToStep:
        s.step = number.lVal;
        // A number outside the script leaves raised as it was, but with no current step Invoke
        // still reports no measurement.
        if (const Step *step = currentStep()) {
            s.raised = step->fresh;
            if (step->exitServer && s.mayExit)
                ExitProcess(3); // as a crash: no goodbye to the clients
        }
        return S_OK;
    case SetDown:
        s.down = number.lVal != 0;
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

class FakeObject final : public IDispatch {
public:
    FakeObject() { ++state().live; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) {
            // After this only the global state and the local left may be used, as the members are
            // gone.
            delete this;
            if (--state().live == 0 && state().onLastRelease)
                state().onLastRelease();
        }
        return ULONG(left);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        *count = 0; // no type library: callers go by dispatch identifier
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                     EXCEPINFO *info, UINT *) override
    {
        // Handled before the down check, so a test can still bring the program back up with
        // SetDown 0.
        if (id >= SelectScript)
            return control(id, flags, params, result);
        State &s = state();
        if (s.down)
            return RPC_E_DISCONNECTED;
        if (id == 10 || id == 33) {
            // In a property put through IDispatch the new value is a named argument,
            // DISPID_PROPERTYPUT. A call without that name is refused here.
            const bool namedPut = (flags & DISPATCH_PROPERTYPUT) && params->cArgs == 1 && params->cNamedArgs == 1
                                  && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
            if (!namedPut)
                return DISP_E_PARAMNOTFOUND;
            const VARIANT &v = params->rgvarg[0];
            // Only a real Boolean True counts: an integer 1 is refused and leaves switchPuts
            // alone.
            if (v.vt != VT_BOOL || v.boolVal != VARIANT_TRUE)
                return DISP_E_TYPEMISMATCH;
            ++s.switchPuts;
            return S_OK;
        }
        if (!(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        // Only a read of 28 can advance, so 50, 51, 20 and 52 read after it all belong to the same
        // step.
        if (id == 28)
            advanceSelfRunning(s);
        const Step *step = currentStep();
        switch (id) {
        case 28:
        case 52: {
            // Taken before the flag is cleared, so the read of 52 that clears it still gets the
            // step's value. The next read of 28 or 52 gives False unless a fresh step has come.
            const bool raised = s.raised && step;
            if (id == 52)
                s.raised = false;
            return give(raised ? step->ready : boolean(false), result, info);
        }
        case 50: return give(step ? step->x : empty(), result, info);
        case 51: return give(step ? step->y : empty(), result, info);
        case 20: return give(step ? step->temperature : empty(), result, info);
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Starts at 1, the creator's own reference.
    LONG m_refs = 1;
};

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // lives as long as the process
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Counted before the down check, so failed attempts to create count too.
        ++state().creations;
        if (state().down)
            return CO_E_SERVER_EXEC_FAILURE;
        // The count goes from 1 to 2 in QueryInterface and back to 1 in Release, leaving the
        // caller's reference. If the interface is refused, Release destroys the object.
        FakeObject *object = new FakeObject;
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

} // namespace

IClassFactory *classFactory()
{
    static Factory factory;
    return &factory;
}

long liveObjects() { return state().live; }
void setOnLastRelease(void (*callback)()) { state().onLastRelease = callback; }
void setMayExit(bool mayExit) { state().mayExit = mayExit; }

} // namespace velmora::fake
