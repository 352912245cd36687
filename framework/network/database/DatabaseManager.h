#pragma once

#include "DataBaseHelper.h"
#include "ZQDatabaseRecordType.h"

#include <QString>
#include <memory>

class QSettings;
class ZQDatabaseQueue;

// Owns the program's one database file and its serial queue, and makes one
// helper per table. The file is named by its version; when the stored version
// differs from the current one, the whole previous file is discarded.
class DatabaseManager {
public:
    static constexpr const char* WebCacheTableName = "WebCacheForMathTB";

    static QString currentDatabaseVersion();
    static QString fileNameForVersion(const QString& version);
    // "QosCacheFor%1tb" with the user id, 0 when nobody is logged in.
    static QString qosTableName(quint64 userId);

    // The program's manager.
    static DatabaseManager& sharedInstance();
    // Where the program keeps its file: the application's data folder.
    static QString standardDirectory();

    // Opens the file in the folder (made when missing); the version is read
    // from and written to the settings.
    DatabaseManager(const QString& directory, QSettings& settings);
    ~DatabaseManager();

    // The QoS cache table of the given user (the caller passes the user logged
    // in now); the record type stores and rebuilds the QoS records.
    std::shared_ptr<DataBaseHelper>
    getDBHelperForQos(quint64 userId, std::shared_ptr<const ZQDatabaseRecordType> qosRecordType);
    std::shared_ptr<DataBaseHelper> getDBHelperForWebCache();
    // Any other table of ours, rows of one record type.
    std::shared_ptr<DataBaseHelper> helperForTable(const QString& tableName,
                                                   std::shared_ptr<const ZQDatabaseRecordType> recordType);

    std::shared_ptr<ZQDatabaseQueue> databaseQueue() const { return m_databaseQueue; }
    QString databasePath() const;

private:
    static QString previousDatabaseVersion(QSettings& settings);
    static bool versionValidate(QSettings& settings);

    std::shared_ptr<ZQDatabaseQueue> m_databaseQueue;
};
