#pragma once

// Files that are not regular files (a named pipe, a device), for the tests of code that must
// refuse them, a watch that lets go of a reader stuck on a pipe so such a test fails instead
// of hanging, and file permissions that hold for root too.

#include <QFile>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velmora::test {

#ifdef _WIN32
// Windows has neither named pipes in the file system nor Unix devices, and QFile::link makes
// shortcuts, not symbolic links: the tests of such files skip there.
inline constexpr bool UnixSpecialFiles = false;
inline constexpr const char *NoUnixSpecialFiles = "no named pipes, devices or symbolic links as on Unix";
inline const QString EndlessDevice;
inline bool makePipe(const QString &) { return false; }
class PipeWatch {
public:
    PipeWatch(const QString &, std::chrono::milliseconds) {}
    bool releasedAReader() const { return false; }
};
class PermissionsApply {
public:
    PermissionsApply() {} // user-provided: a guard object is not an unused variable
    ~PermissionsApply() {}
};
#else
inline constexpr bool UnixSpecialFiles = true;
inline constexpr const char *NoUnixSpecialFiles = "";

/// A device every Unix has: reading it never ends, and its size reads as 0.
inline const QString EndlessDevice = QStringLiteral("/dev/zero");

/// Makes a named pipe at `path`.
inline bool makePipe(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

/// Watches a path: once `patience` has passed, any reader that opened a named pipe there (and
/// would wait for a writer for ever) is let go, and `releasedAReader()` tells the test.
class PipeWatch {
public:
    PipeWatch(const QString &path, std::chrono::milliseconds patience)
        : m_path(QFile::encodeName(path)), m_thread([this, patience] { watch(patience); })
    {
    }
    ~PipeWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    PipeWatch(const PipeWatch &) = delete;
    PipeWatch &operator=(const PipeWatch &) = delete;

    bool releasedAReader() const { return m_released; }

private:
    void watch(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, patience, [this] { return m_stop; }))
            return;
        while (!m_stop) {
            // Opening the writing end without waiting succeeds only while a reader waits;
            // closing it again gives that reader an end of file.
            struct stat info {};
            const bool pipe = ::stat(m_path.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
            const int fd = pipe ? ::open(m_path.constData(), O_WRONLY | O_NONBLOCK) : -1;
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_released = false;
    std::thread m_thread;
};

/// While it lives, the calling thread meets file permissions as any user does, even as root:
/// the capabilities that override them leave its effective set, and come back afterwards.
class PermissionsApply {
public:
    PermissionsApply()
    {
        m_saved = capabilities();
        auto reduced = m_saved;
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        setCapabilities(reduced);
    }
    ~PermissionsApply() { setCapabilities(m_saved); }
    PermissionsApply(const PermissionsApply &) = delete;
    PermissionsApply &operator=(const PermissionsApply &) = delete;

private:
    using Sets = std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3>;
    static Sets capabilities()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        Sets sets{};
        ::syscall(SYS_capget, &header, sets.data());
        return sets;
    }
    static void setCapabilities(Sets sets)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, sets.data());
    }

    Sets m_saved{};
};
#endif

} // namespace velmora::test
