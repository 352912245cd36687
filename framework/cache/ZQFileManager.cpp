#include "ZQFileManager.h"

#include <QDir>
#include <QStandardPaths>

QString ZQFileManager::logsPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("zqmathlogs"));
}
