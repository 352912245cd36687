// Inflates arbitrary bytes as one compressed message, with the output bounded.
#include "speech/websocket/ZQCloudWebSocketInflater.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQCloudWebSocketInflater inflater(-15);
    inflater.setMaxOutputLength(1 << 20);
    QByteArray output;
    std::optional<ZQCloudWebSocketError> error;
    if (!inflater.begin(&output, &error))
        return 0;
    // The message is ended only when its bytes were accepted, but the size check below also covers
    // output left by a failed one.
    if (inflater.appendBytes(reinterpret_cast<const char*>(data), qint64(size), &error))
        inflater.end(&error);
    // Exactly 1048576 bytes still pass; one more traps.
    if (output.size() > (1 << 20))
        __builtin_trap();
    return 0;
}
