#include "cache/ZQFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(FileManager, TheLogFolderLiesInTheCaches) {
    EXPECT_TRUE(ZQFileManager::logsPath().endsWith("/zqmathlogs"));
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    ASSERT_FALSE(caches.isEmpty());
    EXPECT_EQ(QFileInfo(ZQFileManager::logsPath()).absolutePath(), QDir(caches).absolutePath());
}

} // namespace
