// The line check: advice codes and best line from the ping results, and the
// testers' data file that replaces them.
#include "network/diagnostics/ZQDNSTool.h"
#include "DiagnosticsTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "network/diagnostics/ZQWatchDog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <plist/plist.h>

using TestSupport::waitFor;

namespace {

using Answer = ScriptedPinger::Answer;

// Writes a plist with libplist's own API, not through the code under test.
void writeDnsCheck(const QString& path, const QList<QPair<const char*, int>>& values) {
    // Builds a root dictionary whose "dnsCheck" entry holds the given values as unsigned integers,
    // flags and the best line number alike.
    plist_t root = plist_new_dict();
    plist_t dns = plist_new_dict();
    for (const auto& [key, value] : values)
        plist_dict_set_item(dns, key, plist_new_uint(uint64_t(value)));
    // The root takes ownership of the inner dictionary, as the inner one did of its values, so
    // freeing the root releases the whole tree.
    plist_dict_set_item(root, "dnsCheck", dns);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml, length);
    // libplist allocated the text, so libplist's own function has to free it.
    plist_to_xml_free(xml);
}

} // namespace

TEST(DiagnosticsAdvice, FlagsGiveAdvice) {
    using F = ZQDNSTool::Failure;
    // The three line flags together mean that no line could be reached, which the cases treat
    // differently from a fault of the chosen line.
    const ZQDNSTool::Failures allLines = F::Line1Failed | F::Line2Failed | F::Line4Failed;
    // The order of the rules decides the code. A failed reference host gives 1 before anything
    // else is looked at. Next, a failed current line gives 4, unless all three lines failed. After
    // that a front or back end failure gives 2, and whatever is left gives 1. So Line1Failed
    // without CurrentLineFailed is 1, and adding FrontFailed makes it 2.
    const struct {
        ZQDNSTool::Failures flags;
        qint64 advice;
    } cases[] = {
        {{}, 1}, // nothing failed: the page failure reads as network
        {F::ReferenceFailed, 1},
        // reference host failed: network whatever else
        {F::ReferenceFailed | F::FrontFailed | F::CurrentLineFailed | F::Line1Failed, 1},
        {F::Line1Failed | F::CurrentLineFailed, 4},
        {F::Line2Failed | F::CurrentLineFailed, 4},
        {F::Line4Failed | F::CurrentLineFailed | F::FrontFailed, 4}, // the current line failed
        {allLines | F::CurrentLineFailed, 1},                        // all lines failed: not a line fault
        {allLines | F::CurrentLineFailed | F::FrontFailed, 2},
        {allLines | F::CurrentLineFailed | F::BackEndFailed, 2},
        {F::FrontFailed, 2},
        {F::BackEndFailed, 2},
        {F::Line1Failed, 1},
        {F::Line1Failed | F::Line2Failed | F::FrontFailed, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQDNSTool::getAdiviseBy(c.flags), c.advice) << c.flags.toInt();
}

TEST_F(DiagnosticsFixture, AdviceAndBestLineFromMeasurements) {
    const struct {
        const char* name;
        bool teacher;
        qint64 line;
        // host: delay (< 0 failed) and when it reports; the others answer 20 ms after 5 ms
        QList<QPair<const char*, Answer>> answers;
        qint64 advice;
        qint64 bestLine;
    } cases[] = {
        {"everything answers",
         true,
         2,
         {{"line1.test", {30, 5}}, {"line2.test", {11.5, 5}}, {"line4.test", {40, 5}}},
         1,
         2},
        {"reference fails",
         false,
         2,
         {{"ref.test", {-1, 5}}, {"api.test", {-1, 5}}, {"line2.test", {-1, 5}}, {"line4.test", {15, 5}}},
         1,
         4},
        {"only the current line fails", false, 1, {{"line1.test", {-1, 5}}, {"line4.test", {5, 5}}}, 4, 4},
        {"all lines fail, a back end fails",
         true,
         2,
         {{"line1.test", {-1, 5}}, {"line2.test", {-1, 5}}, {"line4.test", {-1, 40}}, {"qos.test", {-1, 5}}},
         2,
         4},
        {"all lines fail, nothing else",
         true,
         2,
         {{"line1.test", {-1, 5}}, {"line2.test", {-1, 5}}, {"line4.test", {-1, 40}}},
         1,
         4},
        {"one teacher front host of four fails",
         true,
         4,
         {{"static.test", {-1, 5}}, {"line1.test", {3, 5}}},
         2,
         1},
        {"line 3 is never a line fault", false, 3, {{"line1.test", {-1, 5}}, {"line4.test", {2, 5}}}, 1, 4},
        {"a failing other line is not the current line",
         false,
         2,
         {{"line4.test", {-1, 5}}, {"line2.test", {9, 5}}},
         1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pinger for each case: scripted failures and the run count would otherwise carry
        // over into the next one.
        pinger = std::make_shared<ScriptedPinger>();
        pinger->setFallback({20, 5});
        for (const auto& [host, answer] : c.answers)
            pinger->set(host, answer);
        Result result;
        auto tool = check(c.teacher, c.line, result);
        // The pings report back later, so the test has to wait; the callback may run well after
        // the constructor has returned.
        ASSERT_TRUE(waitFor([&] { return result.finished == 1; }, 3000));
        EXPECT_EQ(result.advice, c.advice);
        EXPECT_EQ(result.bestLine, c.bestLine);
        // One reference host, two back ends and three lines make 6, plus four front hosts for a
        // teacher or three for a student.
        const qint64 count = c.teacher ? 10 : 9;
        EXPECT_EQ(tool->count(), count);
        // Each host is pinged exactly once per pass, even where the reference host has failed and
        // already settles the advice.
        EXPECT_EQ(pinger->runs(), count);
        // Progress comes once per host. The size is asserted, not just expected, because last() on
        // an empty list is invalid.
        ASSERT_EQ(result.progress.size(), count);
        EXPECT_EQ(result.progress.last(), qMakePair(count, count));
        EXPECT_EQ(tool->current(), 0); // reset for the next pass
    }
}

TEST_F(DiagnosticsFixture, RestartRunsAnotherPassOnTheCurrentLine) {
    pinger->set("line1.test", {-1, 5});
    Result result;
    auto tool = check(false, 2, result);
    ASSERT_TRUE(waitFor([&] { return result.finished == 1; }, 3000));
    EXPECT_EQ(result.advice, 1);
    tool->restartWithURL(1);
    ASSERT_TRUE(waitFor([&] { return result.finished == 2; }, 3000));
    EXPECT_EQ(result.advice, 4);
    // Two passes over the 9 student hosts: the restart pings every host again and does not reuse
    // the first results.
    EXPECT_EQ(pinger->runs(), 18);
}

TEST_F(DiagnosticsFixture, TestDataReplaceTheMeasurements) {
    writeDnsCheck(QDir(folder.path()).filePath("backdoor.plist"), {{"baidu", 1},
                                                                   {"line1", 0},
                                                                   {"line2", 1},
                                                                   {"line4", 1},
                                                                   {"frontEnd", 1},
                                                                   {"backEnd", 1},
                                                                   {"bestLine", 2}});
    // Measured: everything answers, line 4 fastest.
    pinger->set("line4.test", {1, 5});
    Result result;
    auto tool = check(true, 1, result);
    ASSERT_TRUE(waitFor([&] { return result.finished == 1; }, 3000));
    EXPECT_TRUE(tool->backdoorEnable());
    EXPECT_EQ(result.advice, 4);
    EXPECT_EQ(result.bestLine, 2);
    // The template is not written beside a test-data file.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("backdoor-bk.plist")));
}

TEST_F(DiagnosticsFixture, PartialTestDataReadMissingAsFalse) {
    writeDnsCheck(QDir(folder.path()).filePath("backdoor.plist"), {{"baidu", 1}, {"line2", 1}});
    Result result;
    auto tool = check(false, 2, result);
    ASSERT_TRUE(waitFor([&] { return result.finished == 1; }, 3000));
    // Front and back missing: false; line 2 (current) answered: DNS.
    EXPECT_EQ(result.advice, 2);
    // With no "bestLine" key the result is 0; the fastest measured line is not used to fill the
    // gap.
    EXPECT_EQ(result.bestLine, 0);
}

TEST(DiagnosticsHosts, ComeFromTheSettings) {
    TestSupport::ScopedSettings settings({
        {"hosts/apiGateway", "https://api.t:8443"},
        {"hosts/qosCollector", "https://qos.t"},
        {"publicHosts/baidu", "www.ref.t"},
        {"lines/classroomHost", "class.main.t"},
        {"lines/webHost", "www.main.t"},
        {"lines/secondWebHost", "www.second.t"},
        {"diagnostics/coursewareStaticHost", "cw.main.t"},
        {"diagnostics/secondCoursewareStaticHost", "cw.second.t"},
        {"diagnostics/staticResourceHost", "static.t"},
        {"diagnostics/frontStaticHost", "fe.main.t"},
    });
    const ZQDNSHosts hosts = ZQDNSHosts::configured();
    EXPECT_EQ(hosts.reference, "www.ref.t");
    EXPECT_EQ(hosts.backEnd, QStringList({"api.t", "qos.t"}));
    // Teachers use the second courseware host and the static resource host, while students use the
    // first courseware host and have no static resource entry.
    EXPECT_EQ(hosts.teacherFront, QStringList({"cw.second.t", "static.t", "www.main.t", "fe.main.t"}));
    EXPECT_EQ(hosts.studentFront, QStringList({"cw.main.t", "www.main.t", "fe.main.t"}));
    EXPECT_EQ(hosts.line1, "class.main.t");
    EXPECT_EQ(hosts.line2, "www.main.t");
    EXPECT_EQ(hosts.line4, "www.second.t");

    // A group host left unset is no host: the check does not wait for it.
    ZQDNSHosts partial = hosts;
    // Index 1 is the static resource host. Emptying it leaves 10 - 1 = 9 hosts to ping; if it were
    // still counted, the check would wait for a tenth result that never comes.
    partial.teacherFront[1].clear();
    auto pinger = std::make_shared<ScriptedPinger>();
    pinger->setFallback({5, 1});
    qint64 advice = -1;
    // The progress callback is left empty, and the watch dog's folder name is meant not to exist,
    // so that no test data replaces the pings.
    ZQDNSTool tool(
        true, 2, {}, [&](qint64 a, qint64) { advice = a; },
        ZQDNSTool::Environment{partial, pinger, ZQWatchDog(QDir::temp().filePath("no-such-folder"))});
    EXPECT_EQ(tool.count(), 9);
    ASSERT_TRUE(waitFor([&] { return advice != -1; }, 3000));
    EXPECT_EQ(advice, 1);
    EXPECT_EQ(pinger->runs(), 9);
}

// Unset front-end hosts shrink the check; each check names their settings
// once in the log, and a fully set group logs nothing.
TEST(DiagnosticsHosts, UnsetFrontEndHostsAreLoggedOncePerCheck) {
    // The two unset hosts belong to the teacher's group alone; the student's three are all set.
    // The same settings therefore give warnings for one check and silence for the other.
    TestSupport::ScopedSettings settings({
        {"lines/webHost", "www.main.t"},
        {"diagnostics/coursewareStaticHost", "cw.main.t"},
        {"diagnostics/secondCoursewareStaticHost", ""},
        {"diagnostics/staticResourceHost", ""},
        {"diagnostics/frontStaticHost", "fe.main.t"},
    });
    TestSupport::LogCapture log;
    // Picks the front-end warnings out of the log by their wording, so other warnings do not
    // disturb the counts. A change to that wording in the tool has to be matched here.
    const auto warnings = [&] { return log.texts(QtWarningMsg).filter("front-end host"); };
    auto pinger = std::make_shared<ScriptedPinger>();
    pinger->setFallback({5, 1});
    const ZQWatchDog watchDog(QDir::temp().filePath("no-such-folder"));
    int finished = 0;
    {
        ZQDNSTool teacher(
            true, 2, {}, [&](qint64, qint64) { ++finished; },
            ZQDNSTool::Environment{ZQDNSHosts::configured(), pinger, watchDog});
        ASSERT_TRUE(waitFor([&] { return finished == 1; }, 3000));
        teacher.restartWithURL(2);
        ASSERT_TRUE(waitFor([&] { return finished == 2; }, 3000));
        // Two front hosts remain of four, beside two back ends and four others: the reference host
        // and three lines.
        EXPECT_EQ(teacher.count(), 2 + 2 + 4);
    }
    const QStringList teacherWarnings = warnings();
    // Empties the log between the two checks, so that a teacher's warning cannot be taken for a
    // student's.
    log.clear();
    {
        ZQDNSTool student(
            false, 2, {}, [&](qint64, qint64) { ++finished; },
            ZQDNSTool::Environment{ZQDNSHosts::configured(), pinger, watchDog});
        // The counter is shared with the teacher's two passes, so the student's first pass brings
        // it to 3.
        ASSERT_TRUE(waitFor([&] { return finished == 3; }, 3000));
    }
    const QStringList studentWarnings = warnings();

    // One warning for each of the two passes, naming both unset hosts together: a warning per host
    // would give four, and a warning per tool just one.
    ASSERT_EQ(teacherWarnings.size(), 2);
    for (const QString& warning : teacherWarnings) {
        EXPECT_TRUE(warning.contains("diagnostics/secondCoursewareStaticHost")) << warning.toStdString();
        EXPECT_TRUE(warning.contains("diagnostics/staticResourceHost")) << warning.toStdString();
        EXPECT_FALSE(warning.contains("diagnostics/frontStaticHost")) << warning.toStdString();
    }
    EXPECT_TRUE(studentWarnings.isEmpty()) << studentWarnings.join('\n').toStdString();
}
