#include "maxim_link_win.h"

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace velmora {

namespace {

// {26819E05-F8BA-11D2-AA9C-444553540000}
const CLSID kMaximClass = {0x26819E05, 0xF8BA, 0x11D2, {0xAA, 0x9C, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const std::string kName = "MaxIm";

std::string narrow(const wchar_t *text)
{
    if (!text || !*text)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(std::max(n, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(std::size_t(std::max(n - 1, 0)));
    return out;
}

std::string hex(long code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(code));
    return buf;
}

/// Windows's own text for a code, without its trailing line break and full stop.
std::string systemText(long code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text = n ? narrow(buffer) : std::string();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

/// The type each property is read as; VT_EMPTY keeps what the server gave.
VARTYPE wantedType(int dispatchId)
{
    switch (dispatchId) {
    case dispid::ReadyA:
    case dispid::ReadyB:
        return VT_BOOL;
    case dispid::GuiderXError:
    case dispid::GuiderYError:
        return VT_R4;
    case dispid::Temperature:
        return VT_R8;
    default:
        return VT_EMPTY;
    }
}

/// A VARIANT that clears itself.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant &) = delete;
    Variant &operator=(const Variant &) = delete;
};

/// Gives up a call to a server that does not answer, and retries one that is busy for a while,
/// instead of waiting for ever with the user interface frozen.
class CallTimeout : public IMessageFilter {
public:
    explicit CallTimeout(DWORD limitMs) : m_limitMs(limitMs) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
            *out = static_cast<IMessageFilter *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // lives on the caller's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override
    {
        return SERVERCALL_ISHANDLED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) override
    {
        if (rejectType == SERVERCALL_RETRYLATER && elapsedMs < m_limitMs)
            return 100; // try again in 100 ms
        return DWORD(-1);
    }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD elapsedMs, DWORD) override
    {
        return elapsedMs >= m_limitMs ? PENDINGMSG_CANCELCALL : PENDINGMSG_WAITDEFPROCESS;
    }

private:
    DWORD m_limitMs;
};

/// Installs a CallTimeout for one call (single-threaded apartments only; elsewhere a no-op).
class ScopedCallTimeout {
public:
    explicit ScopedCallTimeout(DWORD limitMs) : m_filter(limitMs)
    {
        m_installed = SUCCEEDED(CoRegisterMessageFilter(&m_filter, &m_previous));
    }
    ~ScopedCallTimeout()
    {
        if (!m_installed)
            return;
        CoRegisterMessageFilter(m_previous, nullptr);
        if (m_previous)
            m_previous->Release();
    }
    ScopedCallTimeout(const ScopedCallTimeout &) = delete;
    ScopedCallTimeout &operator=(const ScopedCallTimeout &) = delete;

private:
    CallTimeout m_filter;
    IMessageFilter *m_previous = nullptr;
    bool m_installed = false;
};

/// The result of one Invoke: its HRESULT, and the server's exception when it raised one.
struct CallResult {
    HRESULT hr = S_OK;
    std::string source, description;
    long exceptionCode = 0;
};

CallResult fromException(HRESULT hr, EXCEPINFO &info)
{
    CallResult r;
    r.hr = hr;
    if (hr == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        r.source = narrow(info.bstrSource);
        r.description = narrow(info.bstrDescription);
        r.exceptionCode = info.scode ? long(info.scode) : long(info.wCode);
    }
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return r;
}

bool toVariant(const LinkValue &value, VARIANT &out)
{
    if (const bool *b = std::get_if<bool>(&value)) {
        out.vt = VT_BOOL;
        out.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const double *d = std::get_if<double>(&value)) {
        out.vt = VT_R8;
        out.dblVal = *d;
    } else if (const std::string *s = std::get_if<std::string>(&value)) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, s->c_str(), int(s->size()), nullptr, 0);
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(nullptr, UINT(n));
        if (!out.bstrVal)
            return false;
        MultiByteToWideChar(CP_UTF8, 0, s->c_str(), int(s->size()), out.bstrVal, n);
    }
    return true;
}

/// The server's value as the engine's value type, without a conversion of its own.
LinkValue fromVariant(VARIANT &value)
{
    switch (value.vt) {
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE;
    case VT_BSTR:
        return narrow(value.bstrVal);
    case VT_EMPTY:
        return 0.0; // an empty value is 0 to an automation client
    default: {
        Variant number;
        if (SUCCEEDED(VariantChangeType(&number.v, &value, 0, VT_R8)))
            return number.v.dblVal;
        return LinkValue{};
    }
    }
}

} // namespace

std::string automationFailureText(long hresult, const std::string &source, const std::string &description,
                                  long exceptionCode)
{
    switch (HRESULT(hresult)) {
    case REGDB_E_CLASSNOTREG:
        return kName + " is not installed (its automation object is not registered)";
    case CO_E_SERVER_EXEC_FAILURE:
    case CO_E_APPNOTFOUND:
        return kName + " could not be started";
    case E_ACCESSDENIED:
        return "Windows did not allow Velmora to reach " + kName
               + " (run both as the same user, neither of them as administrator)";
    case RPC_E_CALL_REJECTED:
    case RPC_E_SERVERCALL_RETRYLATER:
        return kName + " is busy and did not take the request (is a dialog box open in " + kName + "?)";
    case RPC_E_CALL_CANCELED:
        return kName + " did not answer in time";
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        return "this version of " + kName + " does not have the property asked for";
    case DISP_E_TYPEMISMATCH:
    case DISP_E_BADVARTYPE:
        return kName + " did not accept the value given";
    case DISP_E_EXCEPTION: {
        std::string text = kName + " reported an error";
        if (!description.empty())
            text += ": " + description;
        else if (const std::string why = systemText(exceptionCode); !why.empty())
            text += ": " + why;
        if (!source.empty() && source != kName)
            text += " (" + source + ")";
        if (description.empty() && exceptionCode)
            text += " [" + hex(exceptionCode) + "]";
        return text;
    }
    default:
        break;
    }
    if (serverIsGone(hresult))
        return kName + " closed";
    const std::string why = systemText(hresult);
    return kName + " could not be reached: " + (why.empty() ? "error " : why + ", error ") + hex(hresult);
}

bool serverIsGone(long hresult)
{
    switch (HRESULT(hresult)) {
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVER_DIED:
    case RPC_E_SERVER_DIED_DNE:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):
        return true;
    default:
        return false;
    }
}

struct MaximLink::Com {
    MaximOptions options;
    std::function<double()> now;
    IDispatch *object = nullptr;
    bool comStarted = false;   ///< this link initialised COM on its thread
    bool busy = false;         ///< a call is under way (COM may run the event loop meanwhile)
    bool lost = false;         ///< the object went away and is to be created again
    double retryAt = 0;
    double nextDelay = 0;
    std::string lastFailure;   ///< why the last re-creation failed
    std::map<int, LinkValue> switches; ///< start-up switches, set again on a new object
    int reconnections = 0;
    int creationAttempts = 0;

    DWORD context() const
    {
        switch (options.server) {
        case MaximOptions::Server::InProcess: return CLSCTX_INPROC_SERVER;
        case MaximOptions::Server::OutOfProcess: return CLSCTX_LOCAL_SERVER;
        case MaximOptions::Server::Any: break;
        }
        return CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
    }

    void release()
    {
        if (object)
            object->Release();
        object = nullptr;
    }

    CallResult create()
    {
        if (!comStarted) {
            // A thread where COM already runs (Qt's, for drag and drop) keeps its apartment.
            const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            if (FAILED(hr) && hr != RPC_E_CHANGED_MODE)
                return {hr, {}, {}, 0};
            comStarted = SUCCEEDED(hr);
        }
        ++creationAttempts;
        ScopedCallTimeout timeout(options.callTimeoutMs);
        void *created = nullptr;
        const HRESULT hr = CoCreateInstance(kMaximClass, nullptr, context(), IID_IDispatch, &created);
        if (FAILED(hr))
            return {hr, {}, {}, 0};
        object = static_cast<IDispatch *>(created);
        return {};
    }

    CallResult invoke(int dispatchId, WORD flags, DISPPARAMS &params, VARIANT *result)
    {
        ScopedCallTimeout timeout(options.callTimeoutMs);
        EXCEPINFO info{};
        UINT badArgument = 0;
        const HRESULT hr = object->Invoke(DISPID(dispatchId), IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                          result, &info, &badArgument);
        return fromException(hr, info);
    }

    CallResult put(int dispatchId, const LinkValue &value)
    {
        Variant argument;
        if (!toVariant(value, argument.v))
            return {E_OUTOFMEMORY, {}, {}, 0};
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&argument.v, &named, 1, 1};
        return invoke(dispatchId, DISPATCH_PROPERTYPUT, params, nullptr);
    }

    std::string lossText() const
    {
        const double wait = retryAt - now();
        std::string text = kName + " closed, reconnecting ";
        text += wait > 0 ? "in " + std::to_string(std::max(1, int(std::ceil(wait)))) + " s" : std::string("now");
        return lastFailure.empty() ? text : text + " (" + lastFailure + ")";
    }

    void markLost()
    {
        release();
        lost = true;
        lastFailure.clear();
        waitBeforeRetry();
    }

    void waitBeforeRetry()
    {
        retryAt = now() + nextDelay;
        nextDelay = std::min(2 * nextDelay, options.maxRetrySeconds);
    }

    /// An object to call, creating it when there is none; empty when there is one.
    std::string ensureObject()
    {
        if (object)
            return {};
        if (!lost) {
            const CallResult created = create();
            return FAILED(created.hr) ? failure(created) : std::string();
        }
        if (now() < retryAt)
            return lossText();
        // Time to try again: a new object, with the start-up switches set as before.
        CallResult created = create();
        for (auto s = switches.begin(); SUCCEEDED(created.hr) && s != switches.end(); ++s)
            created = put(s->first, s->second);
        if (FAILED(created.hr)) {
            release();
            lastFailure = automationFailureText(created.hr, created.source, created.description,
                                                created.exceptionCode);
            waitBeforeRetry();
            return lossText();
        }
        lost = false;
        lastFailure.clear();
        nextDelay = options.firstRetrySeconds;
        ++reconnections;
        return {};
    }

    /// The words for a failed call; a server that went away starts the reconnection.
    std::string failure(const CallResult &r)
    {
        if (serverIsGone(r.hr) && object) {
            markLost();
            return lossText();
        }
        return automationFailureText(r.hr, r.source, r.description, r.exceptionCode);
    }
};

MaximLink::MaximLink(MaximOptions options, std::function<double()> monotonicSeconds)
    : m_com(std::make_unique<Com>())
{
    m_com->options = options;
    m_com->now = std::move(monotonicSeconds);
    m_com->nextDelay = options.firstRetrySeconds;
}

MaximLink::~MaximLink()
{
    m_com->release();
    if (m_com->comStarted)
        CoUninitialize();
}

std::string MaximLink::describe() const { return kName; }

std::string MaximLink::statusText() const
{
    return m_com->lost ? m_com->lossText() : std::string();
}

int MaximLink::reconnections() const { return m_com->reconnections; }
int MaximLink::creationAttempts() const { return m_com->creationAttempts; }

namespace {
/// Marks a call as under way, so a tick run by COM's wait for an answer does not call again.
struct BusyGuard {
    bool &busy;
    explicit BusyGuard(bool &b) : busy(b) { busy = true; }
    ~BusyGuard() { busy = false; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};
} // namespace

LinkRead MaximLink::get(int dispatchId)
{
    Com &c = *m_com;
    if (c.busy)
        return LinkRead::failed(kName + " is still answering the previous request");
    BusyGuard guard(c.busy);
    if (std::string why = c.ensureObject(); !why.empty())
        return LinkRead::failed(why);

    Variant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const CallResult r = c.invoke(dispatchId, DISPATCH_PROPERTYGET, none, &result.v);
    if (FAILED(r.hr))
        return LinkRead::failed(c.failure(r));

    const VARTYPE wanted = wantedType(dispatchId);
    if (wanted == VT_EMPTY)
        return LinkRead::ok(fromVariant(result.v));
    Variant converted;
    if (FAILED(VariantChangeType(&converted.v, &result.v, 0, wanted)))
        return LinkRead::ok(LinkValue{}); // no value of the wanted type: the engine says so
    switch (wanted) {
    case VT_BOOL:
        return LinkRead::ok(converted.v.boolVal != VARIANT_FALSE);
    case VT_R4:
        return LinkRead::ok(double(converted.v.fltVal));
    default:
        return LinkRead::ok(converted.v.dblVal);
    }
}

LinkWrite MaximLink::set(int dispatchId, const LinkValue &value)
{
    Com &c = *m_com;
    if (c.busy)
        return LinkWrite::failed(kName + " is still answering the previous request");
    BusyGuard guard(c.busy);
    if (dispatchId == dispid::OpenSwitchA || dispatchId == dispid::OpenSwitchB)
        c.switches[dispatchId] = value;
    if (std::string why = c.ensureObject(); !why.empty())
        return LinkWrite::failed(why);
    const CallResult r = c.put(dispatchId, value);
    if (FAILED(r.hr))
        return LinkWrite::failed(c.failure(r));
    return LinkWrite::ok();
}

} // namespace velmora
