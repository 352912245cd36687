#include "ZQJSTestDeviceEvent.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcTestDevice, "tandeo.events")

ZQ_REGISTER_JS_EVENT(ZQJSTestDeviceEvent)

namespace {
// Widgets place themselves in int coordinates; a frame beyond them is no frame.
constexpr double kCoordinateLimit = 1 << 24;
} // namespace

std::optional<QRect> ZQJSTestDeviceEvent::previewFrame() const {
    if (!data.isObject()) {
        qCWarning(lcTestDevice) << "testDevice: the preview frame is no object";
        return std::nullopt;
    }
    const QJsonObject frame = data.toObject();
    int values[4] = {};
    const char* const keys[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double value =
            ZQModelJson::convert(frame.value(QLatin1String(keys[i])), QMetaType::fromType<double>(), &ok)
                .toDouble();
        if (!ok || !std::isfinite(value) || std::abs(value) >= kCoordinateLimit) {
            qCWarning(lcTestDevice) << "testDevice: the preview frame's" << keys[i] << "is"
                                    << frame.value(QLatin1String(keys[i]));
            return std::nullopt;
        }
        values[i] = int(std::trunc(value));
    }
    if (values[2] < 0 || values[3] < 0) {
        qCWarning(lcTestDevice) << "testDevice: the preview frame has a negative size";
        return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}
