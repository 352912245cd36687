// The audio cache that keeps nothing finds nothing, and its log shows every
// download a lesson asked for.
#include "cache/audio/ZQNoAudioFileManager.h"
#include "LogCapture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The capture starts before the manager exists, and the lines are read only after the last call. A
// line logged in this category by clearAllDownLoad or by the search would therefore show up as a
// fourth and break the count of three, one for each URL asked for.
TEST(NoAudioFileManager, FindsNothingAndLogsEachDownloadInOrder) {
    TestSupport::LogCapture log;
    ZQNoAudioFileManager manager;
    manager.downLoadArray({"https://cdn.test/a.mp3", "https://cdn.test/b.mp3"});
    manager.downLoadAudioUrl("https://cdn.test/c.mp3");
    manager.clearAllDownLoad();
    const std::optional<QString> found = manager.filePathSearchByAudioUrl("https://cdn.test/a.mp3");
    QStringList logged;
    for (const TestSupport::LogCapture::Line& line : log.lines()) {
        if (line.category == "tandeo.audiocache")
            logged << line.text;
    }

    EXPECT_FALSE(found);
    ASSERT_EQ(logged.size(), 3) << logged.join("; ").toStdString();
    EXPECT_TRUE(logged.at(0).contains("https://cdn.test/a.mp3"));
    EXPECT_TRUE(logged.at(1).contains("https://cdn.test/b.mp3"));
    EXPECT_TRUE(logged.at(2).contains("https://cdn.test/c.mp3"));
}

} // namespace
