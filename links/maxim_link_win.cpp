#include "maxim_link_win.h"

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace velmora {

namespace {

// {26819E05-F8BA-11D2-AA9C-444553540000}
const CLSID kMaximClass = {0x26819E05, 0xF8BA, 0x11D2, {0xAA, 0x9C, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const std::string kName = "MaxIm";

/// Dispatch identifiers of the automation object's properties.
namespace dispid {
constexpr int OpenSwitchA = 10;  ///< set True once at start-up
constexpr int OpenSwitchB = 33;  ///< set True right after OpenSwitchA
constexpr int ReadyA = 28;       ///< first readiness flag
constexpr int ReadyB = 52;       ///< second readiness flag
constexpr int GuiderXError = 50; ///< X error, pixels
constexpr int GuiderYError = 51; ///< Y error, pixels
constexpr int Temperature = 20;  ///< degrees Celsius
} // namespace dispid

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
    std::set<int> switches;    ///< start-up switches set True, set again on a new object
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

    CallResult putTrue(int dispatchId)
    {
        Variant argument;
        argument.v.vt = VT_BOOL;
        argument.v.boolVal = VARIANT_TRUE;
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
            created = putTrue(*s);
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

    /// Reads a property converted to `wanted` into `value`; `converted` tells whether it
    /// converted. The error says why it could not be read.
    std::string read(int dispatchId, VARTYPE wanted, VARIANT &value, bool &converted);
    /// Sets a start-up switch to True, remembered for a new object; the error says why not.
    std::string setTrue(int dispatchId);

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

std::string MaximLink::Com::read(int dispatchId, VARTYPE wanted, VARIANT &value, bool &converted)
{
    if (busy)
        return kName + " is still answering the previous request";
    BusyGuard guard(busy);
    if (std::string why = ensureObject(); !why.empty())
        return why;

    Variant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const CallResult r = invoke(dispatchId, DISPATCH_PROPERTYGET, none, &result.v);
    if (FAILED(r.hr))
        return failure(r);
    converted = SUCCEEDED(VariantChangeType(&value, &result.v, 0, wanted));
    return {};
}

std::string MaximLink::Com::setTrue(int dispatchId)
{
    if (busy)
        return kName + " is still answering the previous request";
    BusyGuard guard(busy);
    switches.insert(dispatchId);
    if (std::string why = ensureObject(); !why.empty())
        return why;
    const CallResult r = putTrue(dispatchId);
    return FAILED(r.hr) ? failure(r) : std::string();
}

OpenResult MaximLink::open()
{
    for (const int id : {dispid::OpenSwitchA, dispid::OpenSwitchB})
        if (std::string why = m_com->setTrue(id); !why.empty())
            return OpenResult::failed(why);
    return OpenResult::ok();
}

PollResult MaximLink::poll()
{
    // Both flags read True once per fresh measurement; its errors are read only then.
    for (const int id : {dispid::ReadyA, dispid::ReadyB}) {
        Variant flag;
        bool converted = false;
        if (std::string why = m_com->read(id, VT_BOOL, flag.v, converted); !why.empty())
            return PollResult::failed(why);
        if (!converted)
            return PollResult::failed(unusable::ReadinessFlag);
        if (flag.v.boolVal == VARIANT_FALSE)
            return PollResult::notReady();
    }
    double errors[2] = {0, 0};
    const struct {
        int id;
        const char *notANumber;
    } axes[] = {{dispid::GuiderXError, unusable::XError}, {dispid::GuiderYError, unusable::YError}};
    for (int k = 0; k < 2; ++k) {
        Variant error;
        bool converted = false;
        if (std::string why = m_com->read(axes[k].id, VT_R4, error.v, converted); !why.empty())
            return PollResult::failed(why);
        if (!converted || !std::isfinite(error.v.fltVal))
            return PollResult::failed(axes[k].notANumber);
        errors[k] = double(error.v.fltVal);
    }
    return PollResult::measured({errors[0], errors[1]});
}

std::optional<double> MaximLink::temperature()
{
    Variant value;
    bool converted = false;
    if (!m_com->read(dispid::Temperature, VT_R8, value.v, converted).empty() || !converted
        || !std::isfinite(value.v.dblVal))
        return std::nullopt; // no temperature is shown as a blank box
    return value.v.dblVal;
}

} // namespace velmora
