/*
 * Replaces the student's last-mile test with a timed download test. Starting builds a manager with
 * a single bandwidth task; when it completes, the measured speed is turned into a quality level,
 * which the inherited sendLastmileQuality() gives to the page on the main thread.
 */
#include "ZQTeacherItTestState.h"

#include "network/preclass/ZQPreClassTestContext.h"
#include "network/preclass/ZQPreClassTestManager.h"
#include "network/preclass/ZQPreClassTestValues.h"
#include "network/preclass/tasks/ZQPreClassTestBrandwidthTask.h"
#include "platform/threading/ZQMainThread.h"
#include "web/events/devices/tests/ZQJSNetworkQualityEvent.h"

ZQTeacherItTestState::~ZQTeacherItTestState() = default;

void ZQTeacherItTestState::startTestNetwork() {
    const ZQPreClassTestContext& test = context().preClassTest;
    const ZQPreClassTestTimes& times = test.times;
    m_networkTestManager = ZQPreClassTestManager::manager(times.runMs, test.timers);
    m_networkTestManager->addPreClassTestTask(std::make_shared<ZQPreClassTestBrandwidthTask>(
        ZQPreClassTestBrandwidthTask::Files::configured(), times.bandwidthMs, times.requestTimeoutMs,
        times.speedSampleTickMs, nullptr, test.timers));
    // The result may come after this state is gone, and the null pointer then drops it.
    QPointer<ZQTeacherItTestState> self(this);
    m_networkTestManager->allTaskCompletedNotify([self](const QVariantMap& result) {
        if (self)
            self->onAllTaskCompletedNotify(result);
    });
}

void ZQTeacherItTestState::stopTestNetwork() {
    // Only this state's share of the manager is released, so a test held elsewhere can still
    // finish and report.
    m_networkTestManager.reset();
}

void ZQTeacherItTestState::onAllTaskCompletedNotify(const QVariantMap& result) {
    // The levels are judged on the speed in single precision.
    const float speed =
        float(ZQPreClassTestValues::floatValue(result.value(QStringLiteral("speed")).toString()));
    const qint64 quality = ZQJSNetworkQualityEvent::qualityForSpeed(double(speed));
    ZQMainThread::run(this, [this, quality] { sendLastmileQuality(quality); });
}
