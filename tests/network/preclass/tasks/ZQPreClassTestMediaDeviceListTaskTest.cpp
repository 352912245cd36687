// The device-list task: names read off the main thread, and a listing that hangs.
#include "network/preclass/tasks/ZQPreClassTestMediaDeviceListTask.h"
#include "PreClassTestSupport.h"

#include <QSemaphore>

namespace {

using Names = ZQPreClassTestMediaDeviceListTask::Names;

// Gives the device-list task a reader function in place of the real listing. The reader runs away
// from the main thread, while the completion arrives on it. The second test lets the reader
// outlast the time-out and expects both lists to be present but empty.
TEST(DeviceListTask, ListsTheNamesReadOffTheMainThread) {
    QThread* readOn = nullptr;
    ZQPreClassTestMediaDeviceListTask task(1000, [&] {
        readOn = QThread::currentThread();
        return Names{{"FaceTime HD", "USB Camera"}, {"default (Built-in)", "Built-in", ""}};
    });
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_NE(readOn, qApp->thread());
    EXPECT_TRUE(run.onMainThread);
    const QJsonObject result = QJsonObject::fromVariantMap(task.resultInfoDict());
    EXPECT_EQ(result.value("cameraList"), (QJsonArray{"FaceTime HD", "USB Camera"}));
    // An empty device name is kept in the list, not dropped.
    EXPECT_EQ(result.value("microphoneList"), (QJsonArray{"default (Built-in)", "Built-in", ""}));
}

TEST(DeviceListTask, AListingThatHangsEndsAtTheTimeOutWithEmptyLists) {
    // Shared and captured by value, because the reader may still be using the semaphore after the
    // task has timed out and the test has returned.
    auto release = std::make_shared<QSemaphore>();
    ZQPreClassTestMediaDeviceListTask task(150, [release] {
        // Waits at most 5 s, so the reader's thread is freed even if the test stops before the
        // release.
        release->tryAcquire(1, 5000);
        return Names{{"late"}, {}};
    });
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    release->release();
    EXPECT_TRUE(task.hasTimedOut());
    const QJsonObject result = QJsonObject::fromVariantMap(task.resultInfoDict());
    EXPECT_EQ(result.value("cameraList"), QJsonArray());
    EXPECT_EQ(result.value("microphoneList"), QJsonArray());
}

} // namespace
