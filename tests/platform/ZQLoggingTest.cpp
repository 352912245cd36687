/*
 * Checks the logging setup and the clean-up of daily log files against real files in temporary
 * folders. One test sends a Qt warning through the installed logging and reads the file back. The
 * other fills a folder with empty files, runs the removal for a fixed date and compares the names
 * left.
 */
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
    // The file is read back below while logging is still set up, so the line has to be flushed to
    // disk first.
    ZQLogging::flush();

    const QStringList files = QDir(dir.path()).entryList({"tandeo*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(dir.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("a line for the file"), 1);
    EXPECT_TRUE(text.contains("warning"));
}

// The daily files of the newest days that have one stay, however far apart
// those days lie; anything else in the folder stays too.
TEST(Logging, OnlyTheNewestDaysFilesStay) {
    // A fixed day keeps the names independent of the clock: 3 days before gives
    // tandeo_2024-05-28.log.
    const QDate today(2024, 5, 31);
    const auto name = [&](int daysBefore) {
        return QStringLiteral("tandeo_%1.log").arg(today.addDays(-daysBefore).toString(Qt::ISODate));
    };
    struct Case {
        const char* what;
        QList<int> daysBefore; // of the files there
        QList<int> kept;
    };
    QList<int> everyDay;
    QList<int> lastDays;
    QList<int> everyWeek;
    QList<int> lastWeeks;
    for (int day = 0; day < 40; ++day) {
        everyDay << day;
        if (day < ZQLogging::KeptDays)
            lastDays << day;
    }
    // Starts at 1, so no file carries today's date and one fewer than KeptDays is expected to
    // stay.
    for (int week = 1; week <= 40; ++week) {
        everyWeek << week * 7;
        if (week < ZQLogging::KeptDays)
            lastWeeks << week * 7; // today's slot is kept for its file to come
    }
    const Case cases[] = {
        {"forty days in a row", everyDay, lastDays},
        {"a lesson a week for forty weeks", everyWeek, lastWeeks},
        {"a few days", {0, 3, 90}, {0, 3, 90}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // None of these may be removed: month 13 makes the second no date, and the third has a
        // date but another prefix.
        QStringList there{"tandeo_notes.log", "tandeo_2024-13-45.log", "other_2020-01-01.log", "readme.txt"};
        for (const int day : c.daysBefore)
            there << name(day);
        for (const QString& file : std::as_const(there)) {
            QFile f(QDir(dir.path()).filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }

        ZQLogging::removeOldFiles(dir.path(), today);

        QStringList expected{"tandeo_notes.log", "tandeo_2024-13-45.log", "other_2020-01-01.log",
                             "readme.txt"};
        for (const int day : c.kept)
            expected << name(day);
        // List equality depends on order, and the folder is listed by name.
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected) << c.what;
    }
}
