#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

namespace TestSupport {

// Runs the event loop until the condition holds or the time runs out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString& relative);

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

} // namespace TestSupport

#include <ostream>

// Readable test failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}
