/*
 * Stores each dictionary as its own property-list file and reads it back, going to the disk on
 * every call with no cache. Reading, writing and removing share one mapping from name to path, and
 * the folder is created only when something is saved.
 */
#include "ZQPlistStorage.h"

#include "platform/plist/ZQPropertyList.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPlistStorage, "tandeo.storage")

QString ZQPlistStorage::standardDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a data location the files go under the temporary folder, so the path is never empty.
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("UserStorage"));
}

ZQPlistStorage::ZQPlistStorage(QString dataDirectory)
    : m_dataDirectory(std::move(dataDirectory)) {}

bool ZQPlistStorage::createDirectoryIfNeed() const {
    return QDir().mkpath(m_dataDirectory);
}

QString ZQPlistStorage::filePathByKey(const QString& name) const {
    return QDir(m_dataDirectory).filePath(name + QStringLiteral(".plist"));
}

// An empty name would otherwise address a file called just ".plist".
bool ZQPlistStorage::isFileExistByKey(const QString& name) const {
    return !name.isEmpty() && QFile::exists(filePathByKey(name));
}

bool ZQPlistStorage::saveInfo(const QVariantMap& info, const QString& name) const {
    if (name.isEmpty() || !createDirectoryIfNeed())
        return false;
    const bool written = ZQPropertyList::write(filePathByKey(name), info);
    if (!written)
        qCWarning(lcPlistStorage) << "cannot write" << filePathByKey(name);
    return written;
}

std::optional<QVariantMap> ZQPlistStorage::dataByName(const QString& name) const {
    if (!isFileExistByKey(name))
        return std::nullopt;
    const QVariant value = ZQPropertyList::read(filePathByKey(name));
    // Checked before toMap(), which turns other types into an empty map that would pass for a
    // stored empty dictionary.
    if (value.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcPlistStorage) << "ignoring" << filePathByKey(name) << "which holds no dictionary";
        return std::nullopt;
    }
    return value.toMap();
}

void ZQPlistStorage::removeByName(const QString& name) const {
    if (isFileExistByKey(name))
        QFile::remove(filePathByKey(name));
}
