#pragma once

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

namespace TestSupport {

// Runs the event loop until the condition holds or the time runs out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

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

// What a fixture page that loads driven-page.js keeps: its window.results.
QJsonObject pageResults(QWebEnginePage* page);

// Calls such a page's ask(name, data): the native handler of that name with
// the data (any JSON value).
void askPage(QWebEnginePage* page, const QString& name, const QJsonValue& data);

// The data of each event of the name that a fixture page received, in order,
// from the page's results ({"received": [{"name": …, "data": …}, …]}).
QJsonArray receivedEvents(const QJsonObject& results, const QString& name);

// The warnings of one logging category, collected while an object lives (one
// at a time per category).
template <const char* Category> class CategoryWarnings {
public:
    CategoryWarnings() { m_previous = qInstallMessageHandler(&CategoryWarnings::collect); }
    ~CategoryWarnings() {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    CategoryWarnings(const CategoryWarnings&) = delete;
    CategoryWarnings& operator=(const CategoryWarnings&) = delete;

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    static std::string text() { return lines().join("; ").toStdString(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && qstrcmp(context.category, Category) == 0)
            lines() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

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
