/*
 * Produces short test videos and serves them over HTTP for replay tests. start() encodes each
 * named clip with ffmpeg into a temporary folder, adds one text file that is not a video, and only
 * then starts nginx with that folder as its root. Tests then reach a clip by url() through the
 * server or by path() on disk.
 */
#pragma once

#include "NginxServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ReplayTest {

// Recorded streams as Debian's ffmpeg writes them: 320 × 240 at 25 frames a
// second with a key frame each second, the clock of testsrc2 burnt in, and a
// tone; served with byte ranges by a private nginx, as GStreamer seeks by range.
class RecordedLesson {
public:
    // Blocks until ffmpeg ends. The index is moved to the front of the file (+faststart), so a
    // player can begin without fetching the end first.
    static bool makeClip(const QString& path, int seconds, QString* errors) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",
                                                "error",
                                                "-y",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                QStringLiteral("testsrc2=s=320x240:r=25:d=%1").arg(seconds),
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                QStringLiteral("sine=f=440:d=%1").arg(seconds),
                                                "-c:v",
                                                "libx264",
                                                "-preset",
                                                "ultrafast",
                                                "-g",
                                                "25",
                                                "-keyint_min",
                                                "25",
                                                "-pix_fmt",
                                                "yuv420p",
                                                "-c:a",
                                                "aac",
                                                "-shortest",
                                                "-movflags",
                                                "+faststart",
                                                path});
        // Also false when ffmpeg could not be started or needs more than a minute; the exit code
        // below counts only after a normal exit.
        const bool done = ffmpeg.waitForFinished(60000);
        if (errors)
            *errors = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return done && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    }

    // Makes the clips named (each `seconds` long) and starts the server.
    bool start(const QStringList& names, int seconds, QString* errors) {
        // Asked first, so a machine without nginx does not spend time encoding. `errors` must not
        // be null here, unlike in makeClip.
        if (!TestSupport::NginxServer::available()) {
            *errors = QStringLiteral("nginx is not installed");
            return false;
        }
        for (const QString& name : names) {
            if (!makeClip(folder.filePath(name), seconds, errors))
                return false;
        }
        QFile text(folder.filePath(QStringLiteral("notes.txt")));
        if (!text.open(QIODevice::WriteOnly) || text.write("no video here\n") < 0)
            return false;
        // Closing flushes the text, so the server never sees an empty file.
        text.close();
        TestSupport::NginxServer::Options options;
        options.root = folder.path();
        return server.start(options, errors);
    }

    // The name is given without a slash: "a.mp4" is requested as "/a.mp4".
    QString url(const QString& name) const { return server.url(QLatin1Char('/') + name).toString(); }
    QString path(const QString& name) const { return folder.filePath(name); }

    // Declared before the server so that it is destroyed after it; the files outlast the process
    // that serves them.
    QTemporaryDir folder;
    TestSupport::NginxServer server;
};

} // namespace ReplayTest
