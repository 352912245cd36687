/*
 * Finds the web-client URL of a role in its property-list file and replaces that file when it is
 * missing or unusable. currentURLOf asks configDataOf, which takes what checkOriginFile accepts or
 * else builds the default from the settings and writes it. Asking for a URL can therefore delete
 * and write files, although these methods are const. The object keeps only the folder and caches
 * no content, so a change to a file counts from the next call.
 */
#include "ZQMWatchDog.h"

#include "network/diagnostics/ZQWatchDog.h"
#include "platform/plist/ZQPropertyList.h"
#include "platform/settings/ZQSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEnvironment, "tandeo.environment")

namespace {

const QString CurrentKey = QStringLiteral("current");
const QString UrlsKey = QStringLiteral("urls");
const QString ApiKey = QStringLiteral("api");

// Splits a comma-separated setting into bases without trailing slashes, because the callers append
// paths that begin with one. The text "a/, ,b//" gives "a" and "b": the blank middle part survives
// the split but is empty once trimmed.
QStringList environmentBases(const char* key) {
    QStringList bases;
    for (const QString& base :
         ZQSettings::shared().value(QLatin1String(key)).split(',', Qt::SkipEmptyParts)) {
        QString trimmed = base.trimmed();
        while (trimmed.endsWith('/'))
            trimmed.chop(1);
        if (!trimmed.isEmpty())
            bases.append(trimmed);
    }
    return bases;
}

QString devPage(const char* path) {
    return ZQSettings::shared().hostBase(QLatin1String(ZQSettings::DevHost)) + '/' + QLatin1String(path);
}

} // namespace

ZQMWatchDog::ZQMWatchDog(QString dataDirectory)
    : m_dataDirectory(dataDirectory.isEmpty() ? ZQWatchDog::standardDataDirectory()
                                              : std::move(dataDirectory)) {}

QStringList ZQMWatchDog::allStudentURLs() {
    QStringList urls;
    const QStringList bases = environmentBases(ZQSettings::DevStudentEnvironments);
    // The position in the setting chooses the page: of four bases the first two get home.html and
    // the last two login.html. Reordering the setting therefore changes the URLs.
    for (qsizetype i = 0; i < bases.size(); ++i)
        urls.append(bases[i] + (i < 2 ? QStringLiteral("/studentclient/home.html")
                                      : QStringLiteral("/studentclient/login.html")));
    return urls;
}

QStringList ZQMWatchDog::allTeacherURLs() {
    QStringList urls;
    for (const QString& base : environmentBases(ZQSettings::DevTeacherEnvironments))
        urls.append(base + QStringLiteral("/teacherkez/login.html"));
    return urls;
}

QString ZQMWatchDog::currentURLOf(bool teacher) const {
    const std::optional<QVariantMap> config = configDataOf(teacher);
    const QVariant current = config ? config->value(CurrentKey) : QVariant();
    // A stored "current" that is no string is not converted; the fallback page is used and the
    // file stays as it is.
    if (current.typeId() == QMetaType::QString)
        return current.toString();
    return teacher ? devPage("kova-teacher-client/login.html") : devPage("kova-student/index.html");
}

std::optional<QVariantMap> ZQMWatchDog::defaultDataOf(bool teacher) {
    const QStringList urls = teacher ? allTeacherURLs() : allStudentURLs();
    // Has to come before first(), which needs a non-empty list.
    if (urls.isEmpty())
        return std::nullopt;
    return QVariantMap{{CurrentKey, urls.first()},
                       {UrlsKey, QVariant(urls)},
                       {ApiKey, QString::fromLatin1(DefaultApiFileName)}};
}

std::optional<QVariantMap> ZQMWatchDog::checkOriginFile(bool teacher) const {
    const QString path = fileDirectoryOf(teacher);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QVariant content = ZQPropertyList::read(path);
    // Only the presence of "api" is checked, not its value. A file that fails here is lost with
    // its URLs, which clears the place for the default.
    if (content.typeId() == QMetaType::QVariantMap && content.toMap().contains(ApiKey))
        return content.toMap();
    qCInfo(lcEnvironment) << "the environment file" << path << "names no API configuration; it is removed";
    QFile::remove(path);
    return std::nullopt;
}

std::optional<QVariantMap> ZQMWatchDog::configDataOf(bool teacher) const {
    if (std::optional<QVariantMap> stored = checkOriginFile(teacher))
        return stored;
    const QString directory = dataDirectory();
    if (!QDir().mkpath(directory))
        qCWarning(lcEnvironment) << "cannot create the configuration folder" << directory;
    const std::optional<QVariantMap> defaults = defaultDataOf(teacher);
    // A failed write is only logged: the caller still gets the defaults, and the next call tries
    // to write again. Without URLs no file is written.
    if (defaults && !ZQPropertyList::write(fileDirectoryOf(teacher), *defaults))
        qCWarning(lcEnvironment) << "cannot write the environment file" << fileDirectoryOf(teacher);
    return defaults;
}

bool ZQMWatchDog::isConfigFileExistOf(bool teacher) const {
    return QFileInfo::exists(fileDirectoryOf(teacher));
}

// Gives the path of the role's file, not of a folder.
QString ZQMWatchDog::fileDirectoryOf(bool teacher) const {
    return QDir(m_dataDirectory).filePath(QLatin1String(teacher ? TeacherFileName : StudentFileName));
}

QString ZQMWatchDog::dataDirectory() const {
    qCInfo(lcEnvironment).noquote() << QStringLiteral("----dir is %1 ----").arg(m_dataDirectory);
    return m_dataDirectory;
}
