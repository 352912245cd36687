#include "ZQBrowserProfile.h"

#include <QDir>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace ZQBrowserProfile {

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
    return profile;
}

} // namespace ZQBrowserProfile
