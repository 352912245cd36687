#include "ZQEpQos.h"

#include <QLoggingCategory>
#include <QMutex>
#include <cfloat>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcEpQos, "tandeo.endpoints.qos")

namespace {
QMutex recorderLock;
ZQEpQosRecorder sharedRecorder;
} // namespace

namespace ZQEpQos {

ZQEpQosRecorder defaultRecorder() {
    QMutexLocker locker(&recorderLock);
    return sharedRecorder;
}

void setDefaultRecorder(ZQEpQosRecorder recorder) {
    QMutexLocker locker(&recorderLock);
    sharedRecorder = std::move(recorder);
}

void record(const ZQEpQosRecorder& recorder, const QString& kind, const QVariantMap& fields) {
    if (recorder) {
        recorder(kind, fields);
        return;
    }
    qCInfo(lcEpQos) << "network record" << kind << fields;
}

qint32 range(double delayMs) {
    if (!std::isfinite(delayMs) || delayMs >= DBL_MAX)
        return 0;
    const double rounded = std::round(delayMs);
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

} // namespace ZQEpQos
