/*
 * Registers the "testDevice" event and reads the camera preview's rectangle out of its loosely
 * typed payload.
 */
#include "ZQJSTestDeviceEvent.h"

#include "http/ZQRequest.h"

#include <QJsonObject>
#include <cstdlib>

ZQ_REGISTER_JS_EVENT(ZQJSTestDeviceEvent)

namespace {
// Widgets place themselves in int coordinates.
constexpr qint64 kCoordinateLimit = 1 << 24;
} // namespace

QRect ZQJSTestDeviceEvent::previewFrame() const {
    // Anything but an object becomes an empty object here, so all four values fall back to 0.
    const QJsonObject frame = data.toObject();
    int values[4] = {};
    // The order of the keys must match the order of QRect's arguments below.
    const char* const keys[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const qint64 value = ZQRequest::integerValue(frame.value(QLatin1String(keys[i]))).value_or(0);
        // The check comes before the narrowing to int: 16777215 is kept, 16777216 and -16777216
        // become 0. One bad value does not discard the other three.
        values[i] = std::llabs(value) < kCoordinateLimit ? int(value) : 0;
    }
    // Only the sizes are clamped; a negative x or y is kept, so the frame may start left of or
    // above the origin.
    return QRect(values[0], values[1], qMax(0, values[2]), qMax(0, values[3]));
}
