#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for the system ping tool: a shell script that first prints the
// LC_ALL it runs with ("LC_ALL=C") and each of its arguments on a line of its
// own ("arg=-c"), then runs the shell lines it was given.
class FakePingTool {
public:
    explicit FakePingTool(const QString& then = QString()) {
        QFile script(path());
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(
            QStringLiteral("#!/bin/sh\nprintf 'LC_ALL=%s\\n' \"$LC_ALL\"\nprintf 'arg=%s\\n' \"$@\"\n%1\n")
                .arg(then)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("ping")); }

    // The arguments the tool printed, in order.
    static QStringList arguments(const QString& output) {
        QStringList found;
        for (const QString& line : output.split('\n')) {
            if (line.startsWith(QLatin1String("arg=")))
                found << line.mid(4);
        }
        return found;
    }

    // An iputils reply line.
    static QString reply(const QString& host, int sequence, const QString& timeMs) {
        return QStringLiteral("echo '64 bytes from %1: icmp_seq=%2 ttl=64 time=%3 ms'")
            .arg(host)
            .arg(sequence)
            .arg(timeMs);
    }

private:
    QTemporaryDir m_dir;
};
