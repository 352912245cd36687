/*
 * Wraps a detector object in a plain C interface. One call builds the detector inside a heap
 * handle, the others forward to it, and the delete call destroys both together. Success and
 * failure booleans become 0 and -1 on the way out, and a null handle is answered before the
 * detector is touched.
 */
#include "ZQVadKit.h"

#include "ZQVadKitDetector.h"

struct ZQVadKitHandle {
    std::unique_ptr<ZQVadKitDetector> detector;
};

ZQVadKitHandle* chivox_vad_new(const char* initText) {
    if (!initText)
        return nullptr;
    std::unique_ptr<ZQVadKitDetector> detector = ZQVadKitDetector::create(QByteArray(initText));
    if (!detector)
        return nullptr;
    return new ZQVadKitHandle{std::move(detector)};
}

int chivox_vad_start(ZQVadKitHandle* handle, const char* startText) {
    if (!handle)
        return -1;
    // A null text becomes an empty byte array, which the detector takes as a start without
    // parameters.
    return handle->detector->start(startText ? QByteArray(startText) : QByteArray()) ? 0 : -1;
}

int chivox_vad_feed(ZQVadKitHandle* handle, const void* bytes, int size) {
    if (!handle)
        return -1;
    return handle->detector->feed(static_cast<const char*>(bytes), size) ? 0 : -1;
}

int chivox_vad_state(ZQVadKitHandle* handle) {
    return handle ? handle->detector->state() : -1;
}

float chivox_vad_sound_intensity(ZQVadKitHandle* handle) {
    return handle ? handle->detector->soundIntensity() : 0;
}

int chivox_vad_stop(ZQVadKitHandle* handle) {
    if (!handle)
        return -1;
    handle->detector->stop();
    return 0;
}

int chivox_vad_delete(ZQVadKitHandle* handle) {
    if (!handle)
        return -1;
    delete handle;
    return 0;
}
