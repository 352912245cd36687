/*
 * Gives tests ways to wait on the event loop, talk to a web page, run a child process and change
 * settings for a while. The waits that end on a condition all go through waitFor, which keeps
 * events running, so the answers they wait for can arrive on the same thread. Page helpers build
 * on evaluateJson, which turns a script's value into JSON text and back. The settings helpers save
 * the old state when made and put it back when destroyed.
 */
#include "TestSupport.h"

#include <QJsonDocument>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "http/ZQRequestManager.h"
#include "http/ZQRequestTask.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace TestSupport {

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void deliverQueuedEvents(int turns) {
    for (int turn = 0; turn < turns; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts only tasks that are direct children of the sender, so a task parented elsewhere is not
// seen.
int openExchanges(const ZQRequestManager& sender) {
    return int(sender.findChildren<ZQRequestTask*>(Qt::FindDirectChildrenOnly).size());
}

void watchSpan(int ms) {
    QTest::qWait(ms);
}

bool waitForQueuedCalls(int timeoutMs) {
    // Queued calls run in the order they were queued in, so this one comes last.
    auto reached = std::make_shared<bool>(false);
    // The flag is shared, not captured by reference: the call may run after a timed-out wait has
    // returned.
    ZQMainThread::post([reached] { *reached = true; });
    return waitFor([&] { return *reached; }, timeoutMs);
}

std::function<bool(const QUrl&)> platformPagesOnly() {
    return [](const QUrl& shown) { return ZQSettings::shared().isPlatformHost(shown); };
}

QString fixturePath(const QString& relative) {
    return QDir(QStringLiteral(TANDEO_FIXTURES_DIR)).filePath(relative);
}

// The ASSERT macros leave this function only, which is why it returns void; the caller runs on
// after a failure.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size()) << path.toStdString();
}

QSet<QString> runChildUntilKilled(const QString& gtestFilter, const QString& variable, const QString& value,
                                  const QByteArray& prefix, int atLeast, int timeoutMs) {
    QProcess child;
    // Starts from this process's environment, so the child also inherits the test home folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=" + gtestFilter, "--gtest_also_run_disabled_tests"});
    if (!child.waitForStarted())
        return {};

    QSet<QString> ids;
    // Holds the unfinished end of the output, since a read can stop in mid-line. With prefix
    // "id:", the chunks "id:a" and "b\nid:" give the id "ab" and leave "id:" waiting.
    QByteArray pending;
    auto collect = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith(prefix))
                ids.insert(QString::fromUtf8(line.mid(prefix.size())));
        }
    };
    waitFor(
        [&] {
            child.waitForReadyRead(50);
            collect();
            return ids.size() >= atLeast;
        },
        timeoutMs);
    child.kill(); // SIGKILL on Linux
    child.waitForFinished();
    // Picks up lines written before the kill but not yet read, so more than atLeast ids can come
    // back. A last line cut off by the kill has no newline and is dropped.
    collect();
    return ids;
}

// Merges over the overrides in force, so scopes nest: {a: 1} with an inner {a: 2, b: 3} gives {a:
// 2, b: 3}, then {a: 1} again. Nested objects must end in reverse order.
ScopedSettings::ScopedSettings(const QVariantMap& values)
    : m_previous(ZQSettings::shared().overrides()) {
    QVariantMap merged = m_previous;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        merged.insert(it.key(), it.value());
    ZQSettings::shared().setOverrides(merged);
}

ScopedSettings::~ScopedSettings() {
    ZQSettings::shared().setOverrides(m_previous);
}

QJsonValue evaluateJson(QWebEnginePage* page, const QString& script) {
    // A page that answers after the wait has given up must not write into
    // this call's finished frame.
    auto result = std::make_shared<std::optional<QVariant>>();
    // The script becomes an argument of JSON.stringify, so it must be a single expression.
    page->runJavaScript(QStringLiteral("JSON.stringify(%1)").arg(script),
                        [result](const QVariant& value) { *result = value; });
    if (!waitFor([&] { return result->has_value(); }))
        ADD_FAILURE() << "the page did not answer " << script.toStdString();
    // The brackets make a bare value a valid array: 5 is parsed as [5]. With no answer, or an
    // undefined value, the text is [] and first() gives an undefined value.
    return QJsonDocument::fromJson("[" + result->value_or(QVariant()).toString().toUtf8() + "]")
        .array()
        .first();
}

bool catchUpWithPage(QWebEnginePage* page, int timeoutMs) {
    // The queued calls go first because they may themselves hand scripts to the page. Each of the
    // two waits has the full timeout.
    if (!waitForQueuedCalls(timeoutMs))
        return false;
    // Scripts run in a page in the order they were handed to it.
    auto done = std::make_shared<bool>(false);
    page->runJavaScript(QStringLiteral("true"), [done](const QVariant&) { *done = true; });
    return waitFor([&] { return *done; }, timeoutMs);
}

QJsonObject pageResults(QWebEnginePage* page) {
    return evaluateJson(page, QStringLiteral("window.results || null")).toObject();
}

void askPage(QWebEnginePage* page, const QString& name, const QJsonValue& data) {
    // A one-element array carries any value, an object or not.
    const QByteArray json = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact);
    // The name goes between single quotes unescaped, so it must hold no quote or backslash. Both
    // texts are filled in by one arg call, so a %1 inside the data stays as it is.
    evaluateJson(page, QStringLiteral("ask('%1', %2[0])").arg(name, QString::fromUtf8(json)));
}

QJsonArray receivedEvents(const QJsonObject& results, const QString& name) {
    QJsonArray list;
    for (const QJsonValue& entry : results.value(QStringLiteral("received")).toArray()) {
        if (entry.toObject().value(QStringLiteral("name")) == name)
            list.append(entry.toObject().value(QStringLiteral("data")));
    }
    return list;
}

bool waitForReceived(const std::function<QJsonObject()>& results, const QString& name, int count,
                     int timeoutMs) {
    // Reads the results afresh at each check, as an earlier copy would never grow.
    return waitFor([&] { return receivedEvents(results(), name).size() >= count; }, timeoutMs);
}

SettingsFile::SettingsFile(const QVariantMap& values)
    : m_previous(qgetenv("TANDEO_SETTINGS")) {
    const QString path = m_folder.filePath(QStringLiteral("tandeo.ini"));
    {
        // The inner block destroys the QSettings object, which writes the file out before the
        // variable names it.
        QSettings file(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.setValue(it.key(), it.value());
    }
    qputenv("TANDEO_SETTINGS", QFile::encodeName(path));
}

// This body runs before m_folder is destroyed, so the variable stops naming the file before its
// folder is deleted.
SettingsFile::~SettingsFile() {
    qputenv("TANDEO_SETTINGS", m_previous);
}

} // namespace TestSupport
