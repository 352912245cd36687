// Reads arbitrary bytes as an animated PNG: whatever comes back is a whole
// number of canvas-sized frames, within the reader's limits.
#include "platform/image/ZQApngReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ZQApngReader::Animation animation = ZQApngReader::read(bytes);
    qint64 pixels = 0;
    for (const ZQApngReader::Frame& frame : animation.frames) {
        if (frame.image.size() != animation.size || frame.delayMs < 0)
            __builtin_trap();
        pixels += qint64(animation.size.width()) * animation.size.height();
    }
    if (pixels > ZQApngReader::MaxTotalPixels || animation.plays < 0)
        __builtin_trap();
    return 0;
}
