#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO whose writing end is opened whenever a reader waits on it, so that a
// reader that opened it (and would wait for a writer for ever) is let go and the
// test can tell that it happened instead of hanging.
class FifoWatch
{
public:
    explicit FifoWatch(const QString& path)
        : m_path(path.toLocal8Bit())
    {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            qFatal("cannot make the FIFO %s", m_path.constData());
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Without a reader this fails at once (ENXIO) and never blocks.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }

    ~FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }

    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    // Whether anything opened the FIFO for reading.
    bool opened() const { return m_opened; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};
