#pragma once

#include "ZQPreClassTestContext.h"
#include "tasks/ZQPreClassTestBaseTask.h"

#include <QList>
#include <QString>
#include <memory>

// The tasks of the pre-class test made from its context, each with the
// context's time-out.
namespace ZQPreClassTestTasks {

using TaskPtr = std::shared_ptr<ZQPreClassTestBaseTask>;

// The courseware task for the address.
TaskPtr courseware(const ZQPreClassTestContext& context, const QString& pptUrl);
// In the order of a run: the area, system, IP, bandwidth (pre-class
// variant), device-list and site ping (all four sites) tasks.
QList<TaskPtr> machineAndNetwork(const ZQPreClassTestContext& context);

} // namespace ZQPreClassTestTasks
