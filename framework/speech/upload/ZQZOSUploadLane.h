#pragma once

#include "platform/threading/ZQWorkerThread.h"

#include <QSemaphore>
#include <atomic>
#include <functional>
#include <memory>

// The permits and the serial queue that the file steps of every upload
// manager go through, so that at most so many transfers run at once in the
// process. A step may wait on the queue for as long as transfers of other
// managers run.
class ZQZOSUploadLane {
public:
    // A permit given back when the last copy of the handle goes, so that an
    // upload dropped without its completion still frees its place. It may
    // outlive the lane.
    using Permit = std::shared_ptr<void>;

    explicit ZQZOSUploadLane(int maxConcurrentUploads);
    // A step waiting for a permit gets none and the queue ends.
    ~ZQZOSUploadLane();
    ZQZOSUploadLane(const ZQZOSUploadLane&) = delete;
    ZQZOSUploadLane& operator=(const ZQZOSUploadLane&) = delete;

    // On the queue: waits for a permit as long as needed; none once the lane
    // is going away.
    Permit acquire();
    void post(std::function<void()> step);

private:
    struct Permits {
        explicit Permits(int count)
            : semaphore(count) {}
        QSemaphore semaphore;
        std::atomic<bool> closing{false};
    };

    std::shared_ptr<Permits> m_permits;
    ZQWorkerThread m_queue;
};
