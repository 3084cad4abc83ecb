#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora {

/// Pushes a file's written bytes to the disk on a thread of its own, so the caller never
/// waits for the disk: each request() is followed by a sync of its data soon after; requests that
/// come while one runs are served by one more.
class BackgroundSync {
public:
    BackgroundSync() = default;
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;
    ~BackgroundSync() { stop(); }

    /// Starts serving the open file descriptor `fd`.
    void start(int fd);
    void request();
    /// Serves a pending request, then stops; the descriptor may be closed afterwards.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    int m_fd = -1;
    bool m_pending = false;
    bool m_stop = false;
};

} // namespace velmora
