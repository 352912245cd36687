#include "ZQBrowserProfile.h"

#include "ZQWebsiteDataCleaner.h"
#include "platform/threading/ZQMainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace ZQBrowserProfile {

namespace {

Q_LOGGING_CATEGORY(lcProfile, "tandeo.container.profile")

const char* const NotedOrigins = "zqNotedOrigins";

// Beside the storage of a profile kept on disk; none for one off the record.
QString originsFile(const QWebEngineProfile* profile) {
    if (profile->isOffTheRecord() || profile->persistentStoragePath().isEmpty())
        return QString();
    return profile->persistentStoragePath() + QStringLiteral(".origins");
}

// The noted origins, read from the file at the first use in a run.
QStringList notedList(QWebEngineProfile* profile) {
    if (!profile)
        return {};
    const QVariant held = profile->property(NotedOrigins);
    if (held.isValid())
        return held.toStringList();
    QStringList origins;
    QFile in(originsFile(profile));
    if (in.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
            const QUrl origin = ZQWebsiteDataCleaner::originOf(QUrl(line.trimmed()));
            if (!origin.isEmpty() && !origins.contains(origin.toString()))
                origins << origin.toString();
        }
    }
    profile->setProperty(NotedOrigins, origins);
    return origins;
}

// Every page of the profile stores under the origins of its frames, whichever
// view shows it (the main container, the native classroom window, the
// training panel, the replay): each frame's origin is noted as its request
// leaves, so that a logout clears that storage too.
class FrameOriginNoting : public QWebEngineUrlRequestInterceptor {
public:
    explicit FrameOriginNoting(QWebEngineProfile* profile)
        : QWebEngineUrlRequestInterceptor(profile)
        , m_profile(profile) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
        if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
            type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
            return;
        ZQMainThread::run([profile = m_profile, url = info.requestUrl()] {
            if (profile)
                noteOrigin(profile, url);
        });
    }

private:
    QPointer<QWebEngineProfile> m_profile;
};

// Whether a descriptor of this process is open on the file; never where the
// system does not list them.
bool openHere(const QString& file) {
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd"))
                                          .entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors) {
        if (descriptor.symLinkTarget() == file)
            return true;
    }
    return false;
}

} // namespace

QString standardFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("browser"));
}

QWebEngineProfile* make(const QString& folder, QObject* parent) {
    QDir().mkpath(folder);
    // A named profile is kept on disk; the default profile is off the record.
    auto* profile = new QWebEngineProfile(QStringLiteral("Tandeo"), parent);
    profile->setPersistentStoragePath(QDir(folder).filePath(QStringLiteral("storage")));
    profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    // The platform's login cookie is a session cookie; it must outlast the program.
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile->setUrlRequestInterceptor(new FrameOriginNoting(profile));
    return profile;
}

void noteOrigin(QWebEngineProfile* profile, const QUrl& url) {
    const QUrl origin = ZQWebsiteDataCleaner::originOf(url);
    if (!profile || origin.isEmpty())
        return;
    QStringList noted = notedList(profile);
    if (noted.contains(origin.toString()))
        return;
    noted << origin.toString();
    profile->setProperty(NotedOrigins, noted);
    const QString file = originsFile(profile);
    if (!file.isEmpty()) {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(noted.join(QLatin1Char('\n')).toUtf8()) < 0 ||
            !out.commit())
            qCWarning(lcProfile) << "cannot keep the platform origins in" << file;
    }
}

QList<QUrl> notedOrigins(QWebEngineProfile* profile) {
    QList<QUrl> origins;
    for (const QString& origin : notedList(profile))
        origins << QUrl(origin);
    return origins;
}

void forgetOrigins(QWebEngineProfile* profile) {
    if (!profile)
        return;
    profile->setProperty(NotedOrigins, QStringList());
    if (const QString file = originsFile(profile); !file.isEmpty())
        QFile::remove(file);
}

bool close(QWebEngineProfile* profile, std::chrono::milliseconds timeout) {
    if (!profile)
        return true;
    // The browser's name for its cookie file in the profile's storage.
    const QString cookies =
        profile->isOffTheRecord()
            ? QString()
            : QFileInfo(QDir(profile->persistentStoragePath()).filePath(QStringLiteral("Cookies")))
                  .canonicalFilePath();
    delete profile;
    if (cookies.isEmpty())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (openHere(cookies)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            qCWarning(lcProfile)
                << "the browser has not closed its cookie file yet; the last cookies may be lost";
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

} // namespace ZQBrowserProfile
