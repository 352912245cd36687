#include "platform/logging/ZQLogging.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Logging, QtLinesReachTheDailyFileOnceHoweverOftenItIsSetUp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZQLogging::setup(dir.path());
    ZQLogging::setup(dir.path()); // a second call adds nothing
    qWarning() << "a line for the file";
    ZQLogging::flush();

    const QStringList files = QDir(dir.path()).entryList({"tandeo*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(dir.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("a line for the file"), 1);
    EXPECT_TRUE(text.contains("warning"));
}
