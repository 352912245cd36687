#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>

namespace TestSupport {

// The log lines of the whole process, from any thread, while the object
// lives. Captures may nest: each one sees every line logged while it lives.
// Lines go on to the handler that was installed before the first capture
// only when a capture asks for it.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;      // the message as logged
        QString formatted; // as the message pattern shows it
    };
    enum class Pass { Swallow, On };

    explicit LogCapture(Pass pass = Pass::Swallow);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> lines() const;
    // The texts of the lines of one type (of one category, when given), in order.
    QStringList texts(QtMsgType type, const char* category = nullptr) const;
    // The texts of every line, in order.
    QStringList texts() const;
    void clear();

private:
    friend struct LogCaptureHub;
    void take(const Line& line);

    const Pass m_pass;
    QList<Line> m_lines;
};

// The warnings of one logging category, collected while an object lives.
template <const char* Category> class CategoryWarnings {
public:
    QStringList lines() const { return m_capture.texts(QtWarningMsg, Category); }
    std::string text() const { return lines().join("; ").toStdString(); }

private:
    LogCapture m_capture;
};

} // namespace TestSupport
