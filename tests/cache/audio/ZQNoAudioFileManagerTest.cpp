// The audio cache that keeps nothing finds nothing, and its log shows every
// download a lesson asked for.
#include "cache/audio/ZQNoAudioFileManager.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList& logged() {
    static QStringList lines;
    return lines;
}

void collect(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "tandeo.audiocache") == 0)
        logged() << text;
}

TEST(NoAudioFileManager, FindsNothingAndLogsEachDownloadInOrder) {
    const QtMessageHandler previous = qInstallMessageHandler(&collect);
    ZQNoAudioFileManager manager;
    manager.downLoadArray({"https://cdn.test/a.mp3", "https://cdn.test/b.mp3"});
    manager.downLoadAudioUrl("https://cdn.test/c.mp3");
    manager.clearAllDownLoad();
    const std::optional<QString> found = manager.filePathSearchByAudioUrl("https://cdn.test/a.mp3");
    qInstallMessageHandler(previous);

    EXPECT_FALSE(found);
    ASSERT_EQ(logged().size(), 3) << logged().join("; ").toStdString();
    EXPECT_TRUE(logged().at(0).contains("https://cdn.test/a.mp3"));
    EXPECT_TRUE(logged().at(1).contains("https://cdn.test/b.mp3"));
    EXPECT_TRUE(logged().at(2).contains("https://cdn.test/c.mp3"));
}

} // namespace
