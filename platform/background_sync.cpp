/*
 * Runs one worker thread that syncs a file descriptor whenever a flag under the mutex is raised.
 * Requests made during a sync merge into one more, and a stop takes effect only once nothing is
 * pending.
 */
#include "background_sync.h"

#include "file_sync.h"

namespace velmora {

void BackgroundSync::start(int fd)
{
    stop();
    m_fd = fd;
    m_pending = false;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void BackgroundSync::request()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_wake.notify_one();
}

void BackgroundSync::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    m_fd = -1;
}

void BackgroundSync::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        if (m_pending) {
            m_pending = false;
            // Unlocked while the disk works, so request() can raise the flag without waiting.
            lock.unlock();
            syncFileData(m_fd);
            lock.lock();
            continue;
        }
        return; // stopped, nothing pending
    }
}

} // namespace velmora
