#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

// SIGTERM, SIGINT and SIGHUP (a session that ends, a shutdown, Ctrl-C in a
// terminal) ask the program to quit the way closing its window does: the
// handler only writes the signal's number into a pipe, and the event loop
// reads it and tells quitRequested, so the program ends through its own
// teardown. A second signal while that runs ends the process at once. These
// are no crashes: the crash capture does not see them. One object at a time;
// its end restores the handlers it replaced.
class ZQQuitSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

    explicit ZQQuitSignals(QObject* parent = nullptr);
    ~ZQQuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }
    // The first signal that asked to quit; 0 before one came.
    int received() const { return m_received; }

    // Ends the process as the signal does by default, for a parent that asks
    // how its child ended; used once the program's teardown is over.
    [[noreturn]] static void endBy(int signal);

Q_SIGNALS:
    void quitRequested(int signal);

private:
    static void handle(int signal);
    void onReadable();

    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[std::size(Signals)] = {};
    int m_received = 0;
};
