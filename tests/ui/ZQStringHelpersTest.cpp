/*
 * Checks text lookup by role, MD5 names, the height of wrapped text and the restoring of URL
 * schemes. Every lookup is handed a role source and chooses the teacher or student text from it,
 * so most lookup tests just flip one flag between calls. The expected texts are entries of the
 * real tables, and a key without an entry comes back as the answer.
 */
#include "ui/ZQStringHelpers.h"
#include "ZQTestEnvironment.h"
#include "session/ZQRoleSource.h"

#include <QApplication>
#include <QFontMetricsF>
#include <future>
#include <gtest/gtest.h>

// A role the test sets.
class FlagRole : public ZQRoleSource {
public:
    bool teacher = false;
    bool isTeacher() const override { return teacher; }
};

class ZQLocalizeTest : public ::testing::Test {
protected:
    FlagRole role;
    // Refers to the flag inside role, so assigning it in a test changes what the next lookup sees.
    bool& teacher = role.teacher;
};

TEST_F(ZQLocalizeTest, RoleIsReadAtEveryLookup) {
    teacher = true;
    const QString teacherText = ZQLocalize::helpTitle(role, "HelpStatus_Processing");
    EXPECT_EQ(teacherText, "Your request is being handled");
    teacher = false; // logout
    EXPECT_EQ(ZQLocalize::helpTitle(role, "HelpStatus_Processing"), QString::fromUtf8("求助处理中"));
    // Flipping back must bring the first text again; a role remembered from an earlier lookup
    // would fail here or just above.
    teacher = true;
    EXPECT_EQ(ZQLocalize::helpTitle(role, "HelpStatus_Processing"), teacherText);
}

TEST_F(ZQLocalizeTest, TheLoggedInUsersRoleChoosesTheTable) {
    ZQTestEnvironment env;
    // A new user is no teacher, so the student text is expected until the type is set.
    EXPECT_FALSE(env.user.isTeacher());
    EXPECT_EQ(ZQLocalize::localizeTips(env.user, "Tips_Btn_Title_Exit"), QString::fromUtf8("退出"));
    env.user.setUserType(ZQUserManager::Teacher);
    EXPECT_NE(ZQLocalize::localizeTips(env.user, "Tips_Btn_Title_Exit"), QString::fromUtf8("退出"));
}

TEST_F(ZQLocalizeTest, EachOperationReadsItsOwnTable) {
    struct Case {
        // The lookups share one signature, which lets a single loop run them all through a
        // function pointer.
        QString (*lookup)(const ZQRoleSource&, const QString&);
        const char* key;
        const char* teacherText;
    };
    const Case cases[] = {
        {ZQLocalize::localizeTips, "Tips_Network_Good", "Good"},
        {ZQLocalize::localizeStates, "State_Student_OffLine", "The student is offline"},
        {ZQLocalize::localizeCommon, "Btn_Title_Reload", "Reload"},
        {ZQLocalize::settingTitle, "Setting_Mic", "Microphone"},
        {ZQLocalize::helpTitle, "Help_Submit", "Send"},
        {ZQLocalize::cardName, "Great_Achievement", "Great achievement"},
        {ZQLocalize::chatTitle, "ChineseCmd_sit", "Please sit down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        teacher = true;
        EXPECT_EQ(c.lookup(role, c.key), c.teacherText);
        teacher = false;
        const QString studentText = c.lookup(role, c.key);
        // A missing entry would answer with its key, so this proves the student table has one; the
        // next check proves it is not the teacher's text.
        EXPECT_NE(studentText, c.key);
        EXPECT_NE(studentText, c.teacherText);
        // A key of another table is not found here and answers itself.
        EXPECT_EQ(c.lookup(role, QString("Unknown_") + c.key), QString("Unknown_") + c.key);
    }
    EXPECT_EQ(ZQLocalize::localizeTips(role, "Setting_Mic"), "Setting_Mic");
}

TEST_F(ZQLocalizeTest, CopyWriterPrefixesTheKeyByRole) {
    teacher = true;
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Classroom_Title"), "My classroom");
    // The prefix becomes visible only when the lookup fails, because the prefixed key is then the
    // answer: "s_" for a teacher, "t_" otherwise.
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Missing"), "s_Missing");
    teacher = false;
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Classroom_Title"), QString::fromUtf8("我的课堂"));
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Missing"), "t_Missing");
}

TEST_F(ZQLocalizeTest, LookupsAreSafeOnAnyThread) {
    teacher = true;
    std::vector<std::future<QStringList>> workers;
    for (int w = 0; w < 8; ++w)
        workers.push_back(std::async(std::launch::async, [this] {
            // The async policy gives every worker a thread of its own, where the default could put
            // the work off until get(). The role is set before the workers start and not written
            // while they run, so they share it for reading only.
            QStringList texts;
            for (int i = 0; i < 200; ++i)
                texts << ZQLocalize::cardName(role, "Participation")
                      << ZQLocalize::chatTitle(role, "ChatBox_Message");
            return texts;
        }));
    for (auto& worker : workers) {
        const QStringList texts = worker.get();
        // Each of the 200 rounds adds one text from each of two tables, so a lost or garbled text
        // lowers a count.
        EXPECT_EQ(texts.count("Participation"), 200);
        EXPECT_EQ(texts.count("New message"), 200);
    }
}

TEST(ZQStringTest, Md5NameIgnoresTheScheme) {
    // Expected digests come from coreutils' md5sum.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"}, // no "://": hashed whole
        {"http://abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"http://www.tandeo.example/course/1.mp3?v=2", "a47dcbf9eee77449155d53d4ac1af1af"},
        {"https://www.tandeo.example/course/1.mp3?v=2", "a47dcbf9eee77449155d53d4ac1af1af"},
        {"ftp://x://y", "dda22138aeaebb997483d13732ed6dcf"}, // only the first "://" is cut
        {"https://cdn.例子.cn/音频.mp3", "e8a46e8534f64f1509cf7b0e90b11319"},
        {"no scheme here", "5094326bd95bd71d978831d04a625fdf"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(MD5::md5(QString::fromUtf8(text)), digest) << text;
}

TEST(ZQStringTest, HeightGrowsWithWrappedLines) {
    const QFont font = QApplication::font();
    // Heights are compared with multiples of the font's own line height, not fixed pixels, so the
    // test does not depend on which font the platform supplies.
    const qreal lineHeight = QFontMetricsF(font).height();
    const QString word = "lesson";
    const qreal wordWidth = QFontMetricsF(font).horizontalAdvance(word);
    const QString sentence = QStringList(12, word).join(' ');

    const qreal oneLine = Size::zq_heightWithFont(word, font, 1000);
    EXPECT_NEAR(oneLine, lineHeight, 1);
    EXPECT_NEAR(Size::zq_heightWithFont(sentence, font, 100000), oneLine, 0.5);
    // Room for about two words per line: six lines.
    const qreal wrapped = Size::zq_heightWithFont(sentence, font, wordWidth * 2.5);
    // Twelve words at two per line make six lines; one line of slack either way allows for
    // differences in layout.
    EXPECT_GE(wrapped, 5 * lineHeight);
    EXPECT_LE(wrapped, 7 * lineHeight);
    EXPECT_NEAR(Size::zq_heightWithFont("a\nb\nc", font, 1000), 3 * lineHeight, 2);
    // A word wider than the line, a pasted link, breaks between characters.
    const QString link = word.repeated(12);
    // The link is 12 word widths long and a line holds 2.5, so it needs about five lines. Without
    // breaks inside the word it would stay on one line and fail.
    EXPECT_GE(Size::zq_heightWithFont(link, font, wordWidth * 2.5), 4 * lineHeight);
}

// The custom scheme is replaced wherever it occurs, not just at the start: the third case also has
// it in the query. A bare "zq" elsewhere stays.
TEST(ZQStringTest, RestoreScheme) {
    const std::pair<const char*, const char*> cases[] = {
        {"zqhttp://a.example/x", "http://a.example/x"},
        {"zqhttps://a.example/x", "https://a.example/x"},
        {"zqhttp://a/?next=zqhttp://b", "http://a/?next=http://b"},
        {"https://a.example/zq", "https://a.example/zq"},
        {"", ""},
    };
    for (const auto& [text, restored] : cases)
        EXPECT_EQ(RestoreScheme::zq_restoreScheme(text), restored) << text;

    // The custom scheme is a global that restoring reads at call time, so the old value is put
    // back for later tests. A failing EXPECT does not leave the test, so that line is still
    // reached.
    const QString saved = ZQZDCustomHttps;
    ZQZDCustomHttps = "tdsecure";
    EXPECT_EQ(RestoreScheme::zq_restoreScheme("tdsecure://a/b"), "https://a/b");
    ZQZDCustomHttps = saved;
}
