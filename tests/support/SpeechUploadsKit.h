#pragma once

#include "speech/upload/ZQZOSManager.h"

#include <memory>

// What the program's root shares between the speech uploads of a run: the
// upload lane and the Kodo region hosts. Declared before the managers and
// reporters that use it, so that it outlives them.
struct SpeechUploadsKit {
    ZQZOSUploadLane lane{ZQZOSManager::DefaultMaxConcurrentUploadCount};
    std::shared_ptr<ZQKodoRegionHosts> kodoRegions = std::make_shared<ZQKodoRegionHosts>();

    ZQZOSUploads uploads() { return {lane, kodoRegions}; }
};
