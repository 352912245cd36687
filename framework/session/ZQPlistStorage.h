#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// Small named dictionaries kept as XML property-list files in one folder:
// the dictionary named N lives in "N.plist".
class ZQPlistStorage {
public:
    // "UserStorage" in the program's data folder.
    static QString standardDirectory();

    explicit ZQPlistStorage(QString dataDirectory = standardDirectory());

    QString dataDirectory() const { return m_dataDirectory; }
    // Makes the folder (and its parents) when it is missing.
    bool createDirectoryIfNeed() const;
    QString filePathByKey(const QString& name) const;
    bool isFileExistByKey(const QString& name) const;

    // Writes the dictionary whole, replacing the file; false when it could not.
    bool saveInfo(const QVariantMap& info, const QString& name) const;
    // The stored dictionary; nothing when there is none or the file is not a
    // dictionary (a damaged file is logged and read as absent).
    std::optional<QVariantMap> dataByName(const QString& name) const;
    void removeByName(const QString& name) const;

private:
    QString m_dataDirectory;
};
