/*
 * Checks how a reader of per-role property-list files picks the start page for students and
 * teachers. The settings supply a development host and ten environment addresses per role; from
 * these come the built-in page lists, the default file and the fallback page. Each reader test
 * builds a reader on a folder under a temporary root, asks for the current URL, and then looks at
 * what that read left on disk. The order matters, because it is the read that creates or replaces
 * a file. The flag passed to the reader's methods picks the role: false for the student, true for
 * the teacher.
 */
#include "ZQMWatchDog.h"
#include "TestSupport.h"
#include "platform/plist/ZQPropertyList.h"
#include "platform/settings/ZQSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Student addresses end in a slash and teacher ones do not, yet the tests expect exactly one slash
// before the page path for both, so the two forms of input are covered. Ports run from 9001 to
// 9010 for students and from 9101 to 9110 for teachers.
QVariantMap environments() {
    QStringList student;
    QStringList teacher;
    for (int i = 1; i <= 10; ++i) {
        student.append(QStringLiteral("http://dev.test:%1/").arg(9000 + i));
        teacher.append(QStringLiteral("http://dev.test:%1").arg(9100 + i));
    }
    return {{ZQSettings::DevHost, QStringLiteral("https://dev.test:8443/")},
            {ZQSettings::DevStudentEnvironments, student.join(',')},
            {ZQSettings::DevTeacherEnvironments, teacher.join(',')}};
}

class EnvironmentReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QTemporaryDir root;
    // Built from root, so it must stay declared after it. The folder itself is not created here,
    // which lets a test see the reader make it.
    const QString folder = root.filePath(QStringLiteral("Library/TandeoConfig"));
    TestSupport::ScopedSettings settings{environments()};
};

} // namespace

// The role's list from the settings with its fixed pages, in order.
TEST_F(EnvironmentReaderTest, BuiltInLists) {
    const QStringList student = ZQMWatchDog::allStudentURLs();
    ASSERT_EQ(student.size(), 10);
    // The first two student entries lead to home.html and the other eight to login.html, whereas
    // all the teacher entries share one page.
    EXPECT_EQ(student[0], QStringLiteral("http://dev.test:9001/studentclient/home.html"));
    EXPECT_EQ(student[1], QStringLiteral("http://dev.test:9002/studentclient/home.html"));
    EXPECT_EQ(student[2], QStringLiteral("http://dev.test:9003/studentclient/login.html"));
    EXPECT_EQ(student[9], QStringLiteral("http://dev.test:9010/studentclient/login.html"));
    const QStringList teacher = ZQMWatchDog::allTeacherURLs();
    ASSERT_EQ(teacher.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(teacher[i], QStringLiteral("http://dev.test:%1/teacherkez/login.html").arg(9101 + i));
}

// Without a folder the first read makes the folder and the role's default file.
TEST_F(EnvironmentReaderTest, FirstReadWritesTheDefault) {
    ZQMWatchDog reader(folder);
    EXPECT_FALSE(reader.isConfigFileExistOf(false));
    EXPECT_EQ(reader.currentStudentURL(), QStringLiteral("http://dev.test:9001/studentclient/home.html"));
    const QString file = QDir(folder).filePath(QStringLiteral("TandeoStudentConfig.plist"));
    EXPECT_EQ(reader.fileDirectoryOf(false), file);
    const QVariantMap written = ZQPropertyList::read(file).toMap();
    EXPECT_EQ(written.value("current").toString(), ZQMWatchDog::allStudentURLs().first());
    EXPECT_EQ(written.value("urls").toStringList(), ZQMWatchDog::allStudentURLs());
    EXPECT_EQ(written.value("api").toString(), QStringLiteral("defaultAPI.json"));
    // Reading the student's URL must not create the teacher's file; that one appears only after
    // the teacher's own read below.
    EXPECT_FALSE(reader.isConfigFileExistOf(true));

    EXPECT_EQ(reader.currentTeacherURL(), QStringLiteral("http://dev.test:9101/teacherkez/login.html"));
    EXPECT_TRUE(reader.isConfigFileExistOf(true));
}

// Stored files: a sound one is taken as it stands; one without "api" or that
// cannot be read is deleted and replaced by the default; a sound one without
// "current" gives the role's fallback page.
TEST_F(EnvironmentReaderTest, StoredFiles) {
    const QString chosen = QStringLiteral("http://dev.test:9005/studentclient/login.html");
    const QString fallbackStudent = QStringLiteral("https://dev.test:8443/kova-student/index.html");
    const QString fallbackTeacher = QStringLiteral("https://dev.test:8443/kova-teacher-client/login.html");
    const QString firstStudent = QStringLiteral("http://dev.test:9001/studentclient/home.html");
    const QString firstTeacher = QStringLiteral("http://dev.test:9101/teacherkez/login.html");
    const struct {
        const char* name;
        std::optional<QVariantMap> file; // nothing: garbled bytes
        QString student;
        QString teacher;
        bool replaced;
    } cases[] = {
        {"sound", QVariantMap{{"current", chosen}, {"urls", QStringList{chosen}}, {"api", "mine.json"}},
         chosen, chosen, false},
        {"without api", QVariantMap{{"current", chosen}, {"urls", QStringList{chosen}}}, firstStudent,
         firstTeacher, true},
        {"garbled", std::nullopt, firstStudent, firstTeacher, true},
        {"without current", QVariantMap{{"api", "x.json"}}, fallbackStudent, fallbackTeacher, false},
        {"current not text", QVariantMap{{"api", "x.json"}, {"current", 5}}, fallbackStudent, fallbackTeacher,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so a file written for the case before cannot
        // decide this one.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ZQMWatchDog reader(folder);
        // Both roles get the same stored content. In the sound case the teacher therefore receives
        // a student page, which shows that a stored "current" is not checked against the role's
        // list.
        for (const bool teacher : {false, true}) {
            const QString path = reader.fileDirectoryOf(teacher);
            if (c.file) {
                ASSERT_TRUE(ZQPropertyList::write(path, *c.file));
            } else {
                QFile garbled(path);
                ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
                // The text breaks off inside a key, so it cannot be parsed as a property list.
                garbled.write("<?xml version=\"1.0\"?><plist><dict><key>api");
            }
            EXPECT_EQ(reader.currentURLOf(teacher), teacher ? c.teacher : c.student);
            const QVariantMap after = ZQPropertyList::read(path).toMap();
            // Only the default has both "urls" and the api name defaultAPI.json. The sound file
            // has "urls" but keeps mine.json, and the files without a usable "current" have x.json
            // and no "urls", so these count as not replaced.
            EXPECT_EQ(after.contains("urls") && after.value("api") == QStringLiteral("defaultAPI.json"),
                      c.replaced);
            EXPECT_TRUE(after.contains("api"));
        }
    }
}

// Without development environments nothing is written and the fallback stands.
TEST_F(EnvironmentReaderTest, NoEnvironments) {
    QVariantMap none = environments();
    none.insert(ZQSettings::DevStudentEnvironments, QString());
    // Lies over the fixture's settings and goes out of scope before them. Only the student list is
    // emptied, so the checks below ask for the student role alone.
    TestSupport::ScopedSettings empty(none);
    ZQMWatchDog reader(folder);
    EXPECT_EQ(ZQMWatchDog::defaultDataOf(false), std::nullopt);
    EXPECT_EQ(reader.currentStudentURL(), QStringLiteral("https://dev.test:8443/kova-student/index.html"));
    EXPECT_FALSE(reader.isConfigFileExistOf(false));
    // The folder is made even when there is no default to put in it.
    EXPECT_TRUE(QDir(folder).exists());
}
