/*
 * Makes the tasks of a pre-class test from one context, handing each its time-out, its timers and
 * the sources it reads. Nothing is started here; that happens when a task is added to a manager.
 */
#include "ZQPreClassTestTasks.h"

#include "tasks/ZQPreClassTestAreaTask.h"
#include "tasks/ZQPreClassTestBrandwidthTask.h"
#include "tasks/ZQPreClassTestIPTask.h"
#include "tasks/ZQPreClassTestMediaDeviceListTask.h"
#include "tasks/ZQPreClassTestPPTTask.h"
#include "tasks/ZQPreClassTestPingOtherTask.h"
#include "tasks/ZQPreClassTestSysInfoTask.h"

namespace ZQPreClassTestTasks {

// Kept apart from the list below because it needs the address of the courseware, which the context
// does not hold.
TaskPtr courseware(const ZQPreClassTestContext& context, const QString& pptUrl) {
    return ZQPreClassTestPPTTask::taskWithPPTUrl(pptUrl, context.pinger, context.times.coursewareMs,
                                                 context.timers);
}

QList<TaskPtr> machineAndNetwork(const ZQPreClassTestContext& context) {
    const ZQPreClassTestTimes& times = context.times;
    // The order carries meaning: the manager merges in the order of adding, so on an equal key the
    // later task's value stays. Where a task also takes the request time-out, its own must stay
    // above the waits inside it. With the default times, the bandwidth task may wait 2 x 15 s for
    // its files and sample for 10 x 1 s, 40 s in all, below its 45 s.
    return {
        std::make_shared<ZQPreClassTestAreaTask>(context.location, times.areaMs, nullptr, context.timers),
        std::make_shared<ZQPreClassTestSysInfoTask>(times.systemMs, ZQPreClassTestSysInfoTask::readFacts,
                                                    nullptr, context.timers),
        std::make_shared<ZQPreClassTestIPTask>(ZQPreClassTestIPTask::configuredEchoPage(), times.ipMs,
                                               times.requestTimeoutMs, nullptr, context.timers),
        std::make_shared<ZQPreClassTestBrandwidthTask>(ZQPreClassTestBrandwidthTask::Files::configured(),
                                                       times.bandwidthMs, times.requestTimeoutMs,
                                                       times.speedSampleTickMs, nullptr, context.timers),
        std::make_shared<ZQPreClassTestMediaDeviceListTask>(
            times.deviceListMs, ZQPreClassTestMediaDeviceListTask::readNames, nullptr, context.timers),
        std::make_shared<ZQPreClassTestPingOtherTask>(context.pinger, context.role,
                                                      ZQPreClassTestPingOtherTask::configuredSites(),
                                                      times.sitePingMs, nullptr, context.timers),
    };
}

} // namespace ZQPreClassTestTasks
