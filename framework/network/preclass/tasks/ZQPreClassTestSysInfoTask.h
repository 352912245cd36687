#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QVersionNumber>
#include <functional>

// The machine: processor name and load, installed and used memory, the size
// of the documents folder's file system, the system's version and the proxy
// flag. The facts are read off the main thread; the kernel's text files give
// the processor name and the memory figures.
class ZQPreClassTestSysInfoTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 10000;

    // What the result is made of, as read from the machine.
    struct Facts {
        QString cpuinfo; // /proc/cpuinfo
        QString meminfo; // /proc/meminfo
        // Mean load of all processors since start-up, 0..1.
        double cpuLoad = 0;
        // Whole GiB of the file system, "%ldG"; empty when unknown.
        QString diskSize;
        QString diskFree;
        QVersionNumber systemVersion;
        QString vpnConnected;
    };
    using Reader = std::function<Facts()>;

    // The reader runs on a thread of the shared pool.
    explicit ZQPreClassTestSysInfoTask(int timeoutMs = DefaultTimeoutMs, Reader reader = readFacts,
                                       QObject* parent = nullptr,
                                       ZQTimerSource& timers = ZQTimerSource::system());

    static Facts readFacts();
    // {"cpuMode", "physicalMemory", "cpuUsage", "diskSize", "diskFree",
    // "systemVersion", "vpnConnected", "memoryUsage"}; a fact that is missing
    // gives the empty text, "0G", "0.00%", "mac OS 0.0.0" or "false".
    static QVariantMap resultFor(const Facts& facts);
    // "%d%%" of used over used plus free memory, used being what is not
    // available; empty when the text lacks either figure.
    static QString memoryUsage(const QString& meminfo);

protected:
    void startTest() override;
    QVariantMap failureResult() const override { return resultFor(Facts()); }

private:
    Reader m_reader;
};
