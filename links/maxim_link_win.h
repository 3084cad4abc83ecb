#pragma once

#include "link.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>

namespace velmora {

/// How the automation object may be served, and how patiently it is re-created.
struct MaximOptions {
    enum class Server { Any, InProcess, OutOfProcess };
    Server server = Server::Any;     ///< the imaging program itself is an out-of-process server
    double firstRetrySeconds = 1;    ///< wait before the first re-creation after a loss...
    double maxRetrySeconds = 30;     ///< ...doubling after each failed one, up to this
    unsigned callTimeoutMs = 5000;   ///< a call to a server that does not answer is given up
};

/// The imaging program's automation object on Windows, of class
/// {26819E05-F8BA-11D2-AA9C-444553540000}, reached through IDispatch by dispatch identifier
/// only. Opening sets its two start-up switches (10, then 33) to True. A poll reads the two
/// readiness flags (28, then 52, which read True once per fresh measurement) and then the X
/// and Y errors (50, 51); the temperature is 20. Results are converted as an OLE Automation
/// client converts them (VariantChangeType): the flags to Boolean, the errors to single, the
/// temperature to double precision; a value that does not convert is named on the status line
/// (the unusable texts of link.h), a temperature that does not convert is no temperature.
///
/// Failures come back as the result's error, in words a user understands. When the server
/// goes away the link says so and re-creates the object, after a wait that doubles with every
/// failed attempt; the start-up switches are set again on the new object.
/// Win32 and the standard library only: no Qt, so the core's Windows build carries it.
class MaximLink : public Link {
public:
    /// `monotonicSeconds` is a steady time source (seconds, any origin).
    MaximLink(MaximOptions options, std::function<double()> monotonicSeconds);
    ~MaximLink() override;
    MaximLink(const MaximLink &) = delete;
    MaximLink &operator=(const MaximLink &) = delete;

    /// Creates the object and sets the start-up switches, remembered for a new object.
    OpenResult open() override;
    /// Creates the object on first use.
    PollResult poll() override;
    std::optional<double> temperature() override;
    std::string describe() const override;
    std::string statusText() const override;

    /// Objects created again after a loss.
    int reconnections() const;
    /// Attempts to create the object, the first one included.
    int creationAttempts() const;

private:
    struct Com;
    std::unique_ptr<Com> m_com;
};

/// The words for a failed automation call: `hresult` as the call returned it, and when the
/// server raised an exception, its own source and description (may be empty) and its code.
std::string automationFailureText(long hresult, const std::string &source, const std::string &description,
                                  long exceptionCode);

/// True for the results that mean the server is gone (closed, crashed, disconnected).
bool serverIsGone(long hresult);

} // namespace velmora
