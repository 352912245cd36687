/*
 * Checks the value helpers behind the UI against tables of inputs and expected results: colours
 * parsed from text or numbers, texts looked up by role, hashed names, text heights, scheme
 * prefixes, closed paths and list searches. Colours are compared through a small channel struct,
 * and validity is checked apart, because an invalid colour has the same channels as black. The
 * lookup tests share a fixture whose role can be flipped between two calls. One test changes a
 * global scheme prefix and must put it back before other tests run.
 */
#include "ZQTestEnvironment.h"
#include "model/ZQArrayBlock.h"
#include "ui/ZQCGPath.h"
#include "ui/ZQColor.h"
#include "ui/ZQStringHelpers.h"

#include <QApplication>
#include <QFontMetricsF>
#include <future>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// QColor's own == also compares the colour spec and 16-bit channels, so a grey made from 0.5 can
// differ from one made from 128. Plain 0-255 channels leave that out.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Found by argument-dependent lookup, so a failed EXPECT_EQ prints the channels instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// An invalid QColor reads as 0, 0, 0, 255 here and so equals Black; a test that cares must ask
// isValid() itself.
Rgba rgba(const QColor& color) {
    return {color.red(), color.green(), color.blue(), color.alpha()};
}

const Rgba White{255, 255, 255, 255};
const Rgba Black{0, 0, 0, 255};
const Rgba Orange{255, 165, 0, 255};

} // namespace

TEST(ZQColorTest, HexStringsFollowTheirOwnRules) {
    struct Case {
        const char* text;
        std::optional<Rgba> hexString; // colorWithHexString; nothing = no colour
        Rgba hexColorString;           // colorWithHexColorString
    };
    // Six digits are cut into pairs: "zz10gg" gives zz = 0, 10 = 16 and gg = 0, so bad digits in a
    // text of the right length do not reject it.
    const Case cases[] = {
        {"#fff", White, Black}, // short forms: widened, or too short for the other
        {"FFF", White, Black},
        {"#ffa500", Orange, Orange},
        {"FFA500", Orange, Orange},
        {"0XFFA500", std::nullopt, Orange}, // the other one lower-cases before dropping "0x"
        {"#12345", std::nullopt, Black},    // five digits: no colour / black
        {"#12", std::nullopt, Black},
        {"#1234567", std::nullopt, Black},
        {"", std::nullopt, Black},
        {"zz10gg", Rgba{0, 16, 0, 255}, Rgba{0, 16, 0, 255}}, // pairs that do not parse give 0
        {"1g2h3i", Rgba{1, 2, 3, 255}, Rgba{1, 2, 3, 255}},   // a pair reads its leading digits
        {"#0xffa500", std::nullopt, Black},                   // only one prefix is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = ZQColor::colorWithHexString(QString::fromUtf8(c.text));
        EXPECT_EQ(color.isValid(), c.hexString.has_value());
        if (c.hexString)
            EXPECT_EQ(rgba(color), *c.hexString);
        EXPECT_EQ(rgba(ZQColor::colorWithHexColorString(QString::fromUtf8(c.text))), c.hexColorString);
    }
    // 0.5 of 255 is 127.5, expected to round up to 128.
    EXPECT_EQ(ZQColor::colorWithHexString("#ffa500", 0.5).alpha(), 128);
}

// Reads hex digits after an optional 0x and stops at the first other character. A leading space is
// such a character, so " 1f" gives 0 and not 0x1f.
TEST(ZQColorTest, IntegerValueFromHexString) {
    const std::pair<const char*, quint32> cases[] = {
        {"ff", 0xff},
        {"0x1A2b", 0x1a2b},
        {"0X10", 0x10},
        {"12zz", 0x12},
        {"zz12", 0},
        {"", 0},
        {"0x", 0},
        {"0xg1", 0},
        {" 1f", 0},
        {"ffffffff", 0xffffffff},
        {"1ffffffff", 0xffffffff}, // too large: the largest value, never a wrapped one
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ZQColor::integerValueFromHexString(text), value) << text;
}

TEST(ZQColorTest, ComponentsAndIntegers) {
    EXPECT_EQ(rgba(ZQColor::colorWithRGB(59, 130, 255)), (Rgba{59, 130, 255, 255}));
    EXPECT_EQ(rgba(ZQColor::colorWithRGBA(10, 20, 30, 255)), (Rgba{10, 20, 30, 255}));
    // Alpha counts from 0 to 255 here, so 1 is almost transparent and not the fraction for opaque.
    const QColor faint = ZQColor::colorWithRGBA(10, 20, 30, 1);
    EXPECT_EQ(faint.alpha(), 1);
    EXPECT_NEAR(faint.alphaF(), 1 / 255.0, 1e-4);
    // One grey level fills the three colour channels: 0.5 gives 128, and the alpha 0.25 * 255 =
    // 63.75 gives 64.
    EXPECT_EQ(rgba(ZQColor::colorWithFloat(0.5, 0.25)), (Rgba{128, 128, 128, 64}));
    EXPECT_EQ(rgba(ZQColor::colorWithHex(0xFFA500)), Orange);
    EXPECT_EQ(rgba(ZQColor::colorWithHex(0x12FFA500, 0)),
              (Rgba{255, 165, 0, 0})); // bits above the colour ignored
    // Alpha sits in the lowest byte: 3B, 82, FF and 80 are 59, 130, 255 and 128.
    EXPECT_EQ(rgba(ZQColor::colorWithAlphaFromHex(0x3B82FF80)), (Rgba{59, 130, 255, 128}));
}

// A role the test sets.
class FlagRole : public ZQRoleSource {
public:
    bool teacher = false;
    bool isTeacher() const override { return teacher; }
};

class ZQLocalizeTest : public ::testing::Test {
protected:
    FlagRole role;
    // An alias of the flag inside role, so assigning it changes what the next lookup sees.
    bool& teacher = role.teacher;
};

// Switching back and forth shows that no text is kept from an earlier role: the third lookup must
// give the first answer again.
TEST_F(ZQLocalizeTest, RoleIsReadAtEveryLookup) {
    teacher = true;
    const QString teacherText = ZQLocalize::helpTitle(role, "HelpStatus_Processing");
    EXPECT_EQ(teacherText, "Your request is being handled");
    teacher = false; // logout
    EXPECT_EQ(ZQLocalize::helpTitle(role, "HelpStatus_Processing"), QString::fromUtf8("求助处理中"));
    teacher = true;
    EXPECT_EQ(ZQLocalize::helpTitle(role, "HelpStatus_Processing"), teacherText);
}

// Passes the real user manager as the role source instead of the flag; a fresh one does not count
// as a teacher.
TEST_F(ZQLocalizeTest, TheLoggedInUsersRoleChoosesTheTable) {
    ZQTestEnvironment env;
    EXPECT_FALSE(env.user.isTeacher());
    EXPECT_EQ(ZQLocalize::localizeTips(env.user, "Tips_Btn_Title_Exit"), QString::fromUtf8("退出"));
    env.user.setUserType(ZQUserManager::Teacher);
    EXPECT_NE(ZQLocalize::localizeTips(env.user, "Tips_Btn_Title_Exit"), QString::fromUtf8("退出"));
}

TEST_F(ZQLocalizeTest, EachOperationReadsItsOwnTable) {
    struct Case {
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
        // A missing key comes back as itself, so a text that differs from the key proves that
        // there is an entry for students.
        EXPECT_NE(studentText, c.key);
        EXPECT_NE(studentText, c.teacherText);
        // A key of another table is not found here and answers itself.
        EXPECT_EQ(c.lookup(role, QString("Unknown_") + c.key), QString("Unknown_") + c.key);
    }
    // Setting_Mic exists in the settings table, yet the tips lookup must not find it there.
    EXPECT_EQ(ZQLocalize::localizeTips(role, "Setting_Mic"), "Setting_Mic");
}

// The prefix shows only when a key is missing: the answer is then the prefixed key, s_ for a
// teacher and t_ otherwise.
TEST_F(ZQLocalizeTest, CopyWriterPrefixesTheKeyByRole) {
    teacher = true;
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Classroom_Title"), "My classroom");
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Missing"), "s_Missing");
    teacher = false;
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Classroom_Title"), QString::fromUtf8("我的课堂"));
    EXPECT_EQ(CopyWriter::zq_copyWriterWithKey(role, "Missing"), "t_Missing");
}

// The role is set before the workers start and left alone while they run, because the flag is a
// plain bool without locking. std::launch::async gives each worker its own thread, so the lookups
// can overlap.
TEST_F(ZQLocalizeTest, LookupsAreSafeOnAnyThread) {
    teacher = true;
    std::vector<std::future<QStringList>> workers;
    for (int w = 0; w < 8; ++w)
        workers.push_back(std::async(std::launch::async, [this] {
            QStringList texts;
            for (int i = 0; i < 200; ++i)
                texts << ZQLocalize::cardName(role, "Participation")
                      << ZQLocalize::chatTitle(role, "ChatBox_Message");
            return texts;
        }));
    // get() waits for the worker and hands over its list, so the counting runs on the test's own
    // thread. Exactly 200 of each text means that no lookup fell back to its key.
    for (auto& worker : workers) {
        const QStringList texts = worker.get();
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
    // The part up to the first "://" is cut before hashing, so the http and https forms of one
    // address share a digest.
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(MD5::md5(QString::fromUtf8(text)), digest) << text;
}

TEST(ZQStringTest, HeightGrowsWithWrappedLines) {
    const QFont font = QApplication::font();
    const qreal lineHeight = QFontMetricsF(font).height();
    const QString word = "lesson";
    const qreal wordWidth = QFontMetricsF(font).horizontalAdvance(word);
    const QString sentence = QStringList(12, word).join(' ');

    const qreal oneLine = Size::zq_heightWithFont(word, font, 1000);
    EXPECT_NEAR(oneLine, lineHeight, 1);
    EXPECT_NEAR(Size::zq_heightWithFont(sentence, font, 100000), oneLine, 0.5);
    // Room for about two words per line: six lines.
    const qreal wrapped = Size::zq_heightWithFont(sentence, font, wordWidth * 2.5);
    // Twelve words at two per line make 12 / 2 = 6 lines; the bounds leave one line of slack on
    // either side.
    EXPECT_GE(wrapped, 5 * lineHeight);
    EXPECT_LE(wrapped, 7 * lineHeight);
    // Line breaks in the text count even when the width would hold everything on one line.
    EXPECT_NEAR(Size::zq_heightWithFont("a\nb\nc", font, 1000), 3 * lineHeight, 2);
}

TEST(ZQStringTest, RestoreScheme) {
    const std::pair<const char*, const char*> cases[] = {
        {"zqhttp://a.example/x", "http://a.example/x"},
        {"zqhttps://a.example/x", "https://a.example/x"},
        {"zqhttp://a/?next=zqhttp://b", "http://a/?next=http://b"},
        {"https://a.example/zq", "https://a.example/zq"},
        {"", ""},
    };
    // Each custom prefix in the text is replaced, also one inside a query, while a bare "zq"
    // stays.
    for (const auto& [text, restored] : cases)
        EXPECT_EQ(RestoreScheme::zq_restoreScheme(text), restored) << text;

    // The custom scheme is a global, so it is saved and restored for the tests that follow.
    // EXPECT, unlike ASSERT, does not return on failure, so the restore is still reached.
    const QString saved = ZQZDCustomHttps;
    ZQZDCustomHttps = "tdsecure";
    EXPECT_EQ(RestoreScheme::zq_restoreScheme("tdsecure://a/b"), "https://a/b");
    ZQZDCustomHttps = saved;
}

TEST(ZQCGPathTest, ClosesAnOpenLastFigureOnce) {
    EXPECT_FALSE(ZQCGPath::quartzPath(QPainterPath()).has_value());

    QPainterPath line(QPointF(0, 1));
    line.lineTo(10, 1);
    // The move and the line make two elements; closing adds a line back to (0, 1) as the third.
    const auto closedLine = ZQCGPath::quartzPath(line);
    ASSERT_TRUE(closedLine.has_value());
    ASSERT_EQ(closedLine->elementCount(), 3);
    EXPECT_EQ(QPointF(closedLine->elementAt(2)), QPointF(0, 1));

    QPainterPath triangle(QPointF(0, 0));
    triangle.lineTo(10, 0);
    triangle.lineTo(0, 10);
    triangle.closeSubpath();
    // closeSubpath() already drew the line back to the start, so 4 elements stay 4.
    EXPECT_EQ(ZQCGPath::quartzPath(triangle)->elementCount(), triangle.elementCount());

    QPainterPath curve(QPointF(0, 0));
    curve.cubicTo(1, 5, 9, 5, 10, 0);
    const auto closedCurve = ZQCGPath::quartzPath(curve);
    // A cubic takes three elements, so the move and the curve make 4 and the closing line is the
    // fifth.
    EXPECT_EQ(closedCurve->elementCount(), curve.elementCount() + 1);
    EXPECT_EQ(QPointF(closedCurve->elementAt(closedCurve->elementCount() - 1)), QPointF(0, 0));

    // QPainterPath::isEmpty() is true for a lone move too, yet this must come back as a path,
    // unlike the one with no elements at all.
    QPainterPath lonelyMove(QPointF(3, 3));
    EXPECT_EQ(ZQCGPath::quartzPath(lonelyMove)->elementCount(), 1);
}

TEST(ZQArrayBlockTest, ConditionsAndMappings) {
    const QList<int> list{3, 8, 5, 10, 7};
    const auto even = [](int v) { return v % 2 == 0; };
    const auto negative = [](int v) { return v < 0; };

    EXPECT_EQ(Block::zq_findObjectByConditionBlock(list, even), 8);
    EXPECT_EQ(Block::zq_findObjectByConditionBlock(list, negative), std::nullopt);
    EXPECT_TRUE(Block::zq_containObjectByConditionBlock(list, even));
    EXPECT_FALSE(Block::zq_containObjectByConditionBlock(list, negative));
    // The first match wins: 8 at index 1, though 10 fits as well.
    EXPECT_EQ(Block::zq_indexOfObjectByConditionBlock(list, even), 1);
    EXPECT_EQ(Block::zq_indexOfObjectByConditionBlock(list, negative), Block::NotFound);
    EXPECT_EQ(Block::zq_filterObjectsByConditionBlock(list, even), (QList<int>{8, 10}));
    EXPECT_EQ(Block::zq_mapObjectWithBlock(list, [](int v) { return QString::number(v * 2); }),
              (QStringList{"6", "16", "10", "20", "14"}));
}

TEST(ZQArrayBlockTest, RemovalJudgesEveryElementBeforeRemovingAny) {
    QList<int> list{4, 1, 4, 2, 4};
    QList<qsizetype> sizesSeen;
    // The predicate looks at the list's size while the removal runs; it must stay 5 until the last
    // element is judged.
    Block::zq_removeObjectsByConditionBlock(list, [&](int v) {
        sizesSeen.append(list.size());
        return v == 4;
    });
    EXPECT_EQ(list, (QList<int>{1, 2}));
    // The parentheses make five entries of 5; braces would make a list of two.
    EXPECT_EQ(sizesSeen, (QList<qsizetype>(5, 5)));
}
