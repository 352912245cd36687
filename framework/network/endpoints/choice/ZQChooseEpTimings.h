#pragma once

#include "network/endpoints/ZQEpListPingTask.h"
#include "network/endpoints/ZQEpSinglePingTask.h"
#include "network/endpoints/ZQEplistRequestTask.h"
#include "network/signal/ZQRoomSignalTask.h"

// The paces of an endpoint choice, each that of the service it drives; tests
// shorten them.
struct ZQChooseEpTimings {
    int signalIntervalMs = ZQRoomSignalTask::IntervalMs;
    int signalTimeoutMs = ZQChooseLineRequest::TimeoutMs;
    int listRetryDelayMs = ZQEplistRequestTask::RetryDelayMs;
    ZQEpListPingTask::Options sweep = ZQEpListPingTask::defaultOptions();
    int rePingIntervalMs = ZQEpSinglePingTask::IntervalMs;
};
