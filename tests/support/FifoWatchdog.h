#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// A FIFO opened for reading waits for a writer. When code under test does so,
// this opens the FIFO for writing after a grace time and closes it again, so the
// reader sees an empty file and its test fails instead of hanging.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString& fifo, std::chrono::milliseconds grace = std::chrono::seconds(10))
        : m_path(QFile::encodeName(fifo))
        , m_grace(grace)
        , m_thread([this] { run(); })
    {
    }
    ~FifoWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, m_grace, [this] { return m_stop; }))
            return;
        // Without a reader the open fails at once (ENXIO); keep trying until the test ends.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; })) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QByteArray m_path;
    std::chrono::milliseconds m_grace;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
