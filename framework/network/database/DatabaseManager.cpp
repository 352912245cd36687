/*
 * Opens the one database file named after the current version and makes table helpers that share
 * its queue. The constructor reads the stored version, replaces it with the current one and, if
 * they differ, deletes the file of the old version before opening the new one. Because the helpers
 * share one queue, operations on different tables also run one after another.
 */
#include "DatabaseManager.h"

#include "SingleTypeDBStrategy.h"
#include "ZQDatabaseLog.h"
#include "ZQDatabaseQueue.h"
#include "ZQWebCacheInfoModel.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

// Changing this text renames the file, and the next start deletes the previous one without
// carrying its rows over.
QString DatabaseManager::currentDatabaseVersion() {
    return QStringLiteral("1.1.0");
}

QString DatabaseManager::fileNameForVersion(const QString& version) {
    return QStringLiteral("MyDatabase-%1.db").arg(version);
}

QString DatabaseManager::qosTableName(quint64 userId) {
    // User 42 gets QosCacheFor42tb, which holds only letters and digits and so passes the
    // strategy's name check.
    return QStringLiteral("QosCacheFor%1tb").arg(userId);
}

DatabaseManager& DatabaseManager::sharedInstance() {
    return ZQSharedObject<DatabaseManager>::get();
}

QString DatabaseManager::standardDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DatabaseManager::previousDatabaseVersion(QSettings& settings) {
    // Only a missing key means the current version. A stored empty text names
    // another version's file like any other text: taking it for the current
    // one would delete the current file with its rows.
    const QVariant stored = settings.value(QLatin1String(ZQUserDefaultsKeys::DatabaseVersion));
    return stored.isValid() ? stored.toString() : currentDatabaseVersion();
}

// Stores the current version whatever it finds, so the old one must be read before this call. True
// means that the version was missing or equal.
bool DatabaseManager::versionValidate(QSettings& settings) {
    const QVariant stored = settings.value(QLatin1String(ZQUserDefaultsKeys::DatabaseVersion));
    settings.setValue(QLatin1String(ZQUserDefaultsKeys::DatabaseVersion), currentDatabaseVersion());
    settings.sync();
    return !stored.isValid() || stored.toString() == currentDatabaseVersion();
}

namespace {
// The stored version becomes part of the name of a file that is deleted: a
// text that could reach outside the folder names no file of ours.
bool isPlainVersion(const QString& version) {
    // 1.0.0 passes. A text such as ../x is refused, and then no file is deleted.
    return !version.contains(QLatin1Char('/')) && !version.contains(QLatin1Char('\\')) &&
           !version.contains(QLatin1String(".."));
}
} // namespace

DatabaseManager::DatabaseManager(const QString& directory, QSettings& settings) {
    QDir().mkpath(directory);
    const QDir folder(directory);
    // Must come before versionValidate, which overwrites the stored version that this file name is
    // built from.
    const QString previous = previousDatabaseVersion(settings);
    QString path = folder.filePath(fileNameForVersion(previous));
    if (!versionValidate(settings)) {
        // With 1.0.0 stored, MyDatabase-1.0.0.db is removed and MyDatabase-1.1.0.db is opened. A
        // failed delete is only logged, since the current file has a different name and can be
        // used regardless.
        if (isPlainVersion(previous) && QFile::exists(path) && !QFile::remove(path))
            qCWarning(lcDatabase) << "cannot delete the database file of another version" << path;
        path = folder.filePath(fileNameForVersion(currentDatabaseVersion()));
    }
    m_databaseQueue = std::make_shared<ZQDatabaseQueue>(path);
}

DatabaseManager::~DatabaseManager() = default;

QString DatabaseManager::databasePath() const {
    return m_databaseQueue->path();
}

std::shared_ptr<DataBaseHelper>
DatabaseManager::getDBHelperForQos(quint64 userId,
                                   std::shared_ptr<const ZQDatabaseRecordType> qosRecordType) {
    return helperForTable(qosTableName(userId), std::move(qosRecordType));
}

std::shared_ptr<DataBaseHelper> DatabaseManager::getDBHelperForWebCache() {
    return helperForTable(QLatin1String(WebCacheTableName), ZQDatabaseRecordType::of<ZQWebCacheInfoModel>());
}

std::shared_ptr<DataBaseHelper>
DatabaseManager::helperForTable(const QString& tableName,
                                std::shared_ptr<const ZQDatabaseRecordType> recordType) {
    // Each call makes a new helper, even for the same table, so the row limit, the read counter
    // and the haveData flag are separate for each one.
    return DataBaseHelper::create(std::make_unique<SingleTypeDBStrategy>(tableName, std::move(recordType)),
                                  m_databaseQueue);
}
