#pragma once

#include "LogCapture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <string>

class QWebEnginePage;
class ZQRequestManager;

namespace TestSupport {

// Runs the event loop until the condition holds or the time runs out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs the event loop until every call queued on the main thread before this
// one (the main-thread hops of ZQMainThread and of queued connections) has
// run, or the time runs out. What those calls queue in turn may still wait.
bool waitForQueuedCalls(int timeoutMs = 10000);

// Hands out what is queued on the main thread, `turns` times over: what a
// handed-out call queues in turn waits for the next turn. Waits for nothing
// that is not queued yet.
void deliverQueuedEvents(int turns = 1);

// The exchanges the sender has open. Once none is, every request that went
// out has been answered (or has failed) and its completion has run.
int openExchanges(const ZQRequestManager& sender);

// Runs the event loop for a span in which something must NOT happen: the one
// fixed wait a test may hold, where no condition says that the span is over
// (a peer that stays silent, a real timer of the machine that must not fire).
// Never a stand-in for waiting on something that does come.
void watchSpan(int ms);

// The bridge's filter as the container sets it: commands only from the
// configured platform hosts.
std::function<bool(const QUrl&)> platformPagesOnly();

// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString& relative);

// Writes the file whole, making its folders first.
void writeFile(const QString& path, const QByteArray& content);

// Runs this test program again as a child process on one (disabled) test with
// an extra environment variable, collects the ids it prints on lines that start
// with `prefix`, and kills it with SIGKILL once `atLeast` ids have come (or the
// time runs out). Returns the ids seen before the kill.
QSet<QString> runChildUntilKilled(const QString& gtestFilter, const QString& variable, const QString& value,
                                  const QByteArray& prefix, int atLeast, int timeoutMs = 60000);

// The value of a script in the page, through JSON (null for undefined), once
// the page has answered.
QJsonValue evaluateJson(QWebEnginePage* page, const QString& script);

// Runs until everything native code sent the page so far has arrived there:
// the calls queued on the main thread have run, and a script run in the page
// after them has come back.
bool catchUpWithPage(QWebEnginePage* page, int timeoutMs = 10000);

// What a fixture page that loads driven-page.js keeps: its window.results.
QJsonObject pageResults(QWebEnginePage* page);

// Calls such a page's ask(name, data): the native handler of that name with
// the data (any JSON value).
void askPage(QWebEnginePage* page, const QString& name, const QJsonValue& data);

// The data of each event of the name that a fixture page received, in order,
// from the page's results ({"received": [{"name": …, "data": …}, …]}).
QJsonArray receivedEvents(const QJsonObject& results, const QString& name);

// Runs the event loop until the page whose results `results` reads has
// received at least `count` events of the name, or the time runs out.
bool waitForReceived(const std::function<QJsonObject()>& results, const QString& name, int count = 1,
                     int timeoutMs = 20000);

// Replaces settings for the life of the object and restores the previous ones.
class ScopedSettings {
public:
    explicit ScopedSettings(const QVariantMap& values);
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    QVariantMap m_previous;
};

// Names a settings file with the values in TANDEO_SETTINGS for the life of the
// object, as the local run hands its settings to the program, which reads
// them when its composition root is made.
class SettingsFile {
public:
    explicit SettingsFile(const QVariantMap& values);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

} // namespace TestSupport

#include <ostream>

// Readable test failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}
