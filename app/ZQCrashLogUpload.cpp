/*
 * Brings the reports of a crashed run from the collection service to the log bucket, each step
 * calling the next. startXPC checks the crash flag and asks for a zip, didReceive judges the path,
 * startUpload notes which reports the zip holds, and uploadCrashLogToAli and
 * uploadCrashLogDidFinished form the attempt loop counted in m_attempts. A success goes on to
 * removedCrashLog, and endRun clears what a run holds. Replies come later, so both reply callbacks
 * compare the object they were made for with the current one and ignore a mismatch.
 */
#include "ZQCrashLogUpload.h"

#include "platform/crash/ZQCrashArchive.h"
#include "platform/crash/ZQCrashCollector.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "storage/AliOSSHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>

Q_LOGGING_CATEGORY(lcCrashUpload, "tandeo.crash.upload")

ZQCrashLogUpload::ZQCrashLogUpload(Collaborators collaborators, QString cacheFolder, Clock clock, int retryMs,
                                   QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_cacheFolder(std::move(cacheFolder))
    , m_clock(std::move(clock))
    , m_timers(timers)
    , m_retryMs(retryMs)
    , m_retry(timers, this) {}

ZQCrashLogUpload::~ZQCrashLogUpload() = default;

void ZQCrashLogUpload::startXPC() {
    // The attempts of an earlier login end here, whatever this one does.
    m_retry.stop();
    dropHelper();
    m_attempts = 0;
    if (!m_collaborators.userDefaults.value(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed)).toBool())
        return;
    m_connectionToService = m_collaborators.connectToService();
    if (!m_connectionToService)
        return;
    QPointer<ZQCrashLogUpload> self(this);
    // Kept only to be compared with the current connection; it is not dereferenced, as the
    // connection may be gone by then.
    ZQCrashCollectionClient* asked = m_connectionToService.get();
    m_connectionToService->crashCollectionWith(m_cacheFolder, [self, asked](const QString& answer) {
        // A reply to a connection that a later login replaced is not ours any more.
        if (self && self->m_connectionToService.get() == asked)
            self->didReceive(answer);
    });
}

void ZQCrashLogUpload::didReceive(const QString& answer) {
    qCInfo(lcCrashUpload).noquote() << QStringLiteral("Result string was: %1").arg(answer);
    // Either way the crash flag stays set and no file is touched, so the next login asks again.
    if (answer.isEmpty() || !isAcceptableZip(answer)) {
        if (!answer.isEmpty())
            qCWarning(lcCrashUpload) << "the crash-collection service answered a path outside its folder:"
                                     << answer;
        endRun();
        return;
    }
    m_crashLogZipPath = answer;
    startUpload();
}

bool ZQCrashLogUpload::isAcceptableZip(const QString& path) const {
    const QFileInfo zip(path);
    if (!zip.isAbsolute() || zip.isSymLink() || !zip.isFile() || zip.suffix() != QLatin1String("zip"))
        return false;
    // Both folders are compared in canonical form, so links and ".." parts in the path do not
    // matter. The zip must lie directly in the crash folder: for a folder /c/crash, /c/crash/a.zip
    // passes and /c/crash/sub/a.zip does not. A missing folder has an empty canonical path and is
    // refused before the comparison.
    const QString folder = QFileInfo(ZQCrashCollector::crashFolder(m_cacheFolder)).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(zip.canonicalPath()).canonicalFilePath() == folder;
}

void ZQCrashLogUpload::startUpload() {
    if (m_crashLogZipPath.isEmpty() || m_collaborators.authToken().isEmpty())
        return;
    // The reports this zip holds are the ones a success may remove; a report
    // written after the zip waits for the next one.
    const std::optional<QStringList> entries = ZQCrashArchive::entries(m_crashLogZipPath);
    // An unreadable zip is not uploaded, because nobody could tell which reports a success may
    // remove.
    if (!entries) {
        qCWarning(lcCrashUpload) << "the crash zip cannot be read:" << m_crashLogZipPath;
        endRun();
        return;
    }
    m_uploadedReports = *entries;
    m_ossHelper = m_collaborators.makeHelper();
    uploadCrashLogToAli();
}

QString ZQCrashLogUpload::objectKey(const QString& zipPath) const {
    // The local day and time of the attempt.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock());
    // Time and file name go in with one arg() call, so a percent sequence in the file name is not
    // taken for a placeholder.
    return QStringLiteral("TandeoCrash/%1/%2/%3_%4")
        .arg(now.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(m_collaborators.userId())
        .arg(now.toString(QStringLiteral("HH:mm:ss")), QFileInfo(zipPath).fileName());
}

void ZQCrashLogUpload::uploadCrashLogToAli() {
    if (!m_ossHelper || m_crashLogZipPath.isEmpty())
        return;
    // Counted before the call, so the first failure already sees 1. With MaxAttempts at 3,
    // failures at 1 and 2 arm the retry and the one at 3 ends the run.
    ++m_attempts;
    QPointer<ZQCrashLogUpload> self(this);
    const AliOSSHelper* helper = m_ossHelper.get();
    // The key is built anew for each attempt, so a retry carries its own time in the name.
    m_ossHelper->uploadFileWithDstPath(objectKey(m_crashLogZipPath), m_crashLogZipPath,
                                       [self, helper](bool success) {
                                           // The answer to an attempt of a replaced login is not ours.
                                           if (self && self->m_ossHelper.get() == helper)
                                               self->uploadCrashLogDidFinished(success);
                                       });
}

void ZQCrashLogUpload::uploadCrashLogDidFinished(bool success) {
    if (!success) {
        // Without the zip a further attempt has nothing to send. The flag stays set for the next
        // login.
        if (!QFileInfo::exists(m_crashLogZipPath)) {
            endRun();
        } else if (m_attempts < MaxAttempts) {
            m_retry.start(m_retryMs, false, [this] { uploadCrashLogToAli(); });
        } else {
            qCWarning(lcCrashUpload) << "the crash zip was not taken after" << m_attempts
                                     << "attempts; it waits for the next login";
            endRun();
        }
        return;
    }
    removedCrashLog();
    // The flag is cleared even when the zip could not be deleted yet, since the upload itself has
    // succeeded.
    m_collaborators.userDefaults.setValue(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed), false);
    m_collaborators.userDefaults.sync();
}

void ZQCrashLogUpload::removedCrashLog() {
    const QString reportFolder = ZQCrashCollector::reportFolder(m_cacheFolder);
    // The list is emptied on the first pass, so a repeated call deals with the zip alone.
    for (const QString& name : std::exchange(m_uploadedReports, {})) {
        // Entry names are plain file names of the report folder, nothing else.
        if (name.isEmpty() || name.contains('/') || name == QLatin1String("..") || name == QLatin1String("."))
            continue;
        QFile::remove(QDir(reportFolder).filePath(name));
    }
    // A zip that is already gone counts as removed.
    if (QFile::remove(m_crashLogZipPath) || !QFileInfo::exists(m_crashLogZipPath)) {
        endRun();
        return;
    }
    m_timers.start(this, m_retryMs, false, [this] { removedCrashLog(); });
}

void ZQCrashLogUpload::dropHelper() {
    // Later: the helper may be the one calling back now.
    if (m_ossHelper)
        m_ossHelper.release()->deleteLater();
}

// May run inside a callback of the objects it drops. The helper is deleted later, but the
// connection is destroyed at once, so a client must not touch its own members after calling the
// reply.
void ZQCrashLogUpload::endRun() {
    m_retry.stop();
    dropHelper();
    m_crashLogZipPath.clear();
    m_uploadedReports.clear();
    m_connectionToService.reset();
}
