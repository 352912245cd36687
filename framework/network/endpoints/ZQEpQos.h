#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// Where the endpoint services hand their network quality records. `kind` names
// the record's builder ("network:initForEpList", "network:initForPingTest",
// "network:initForPTSuccessed", "network:initForPTFailed",
// "network:initForPingNormal") and `fields` its arguments. Until the QoS
// manager is plugged in, records are only logged.
using ZQEpQosRecorder = std::function<void(const QString& kind, const QVariantMap& fields)>;

namespace ZQEpQos {

inline constexpr const char* EpListKind = "network:initForEpList";
inline constexpr const char* PingTestKind = "network:initForPingTest";
inline constexpr const char* PingTestSuccessKind = "network:initForPTSuccessed";
inline constexpr const char* PingTestFailKind = "network:initForPTFailed";
inline constexpr const char* PingNormalKind = "network:initForPingNormal";

// The recorder every new endpoint service starts with (log only unless set).
ZQEpQosRecorder defaultRecorder();
void setDefaultRecorder(ZQEpQosRecorder recorder);

void record(const ZQEpQosRecorder& recorder, const QString& kind, const QVariantMap& fields);

// A delay in milliseconds as the records carry it: rounded half away from zero
// into a 32-bit integer; no delay (DBL_MAX, NaN) reads as 0.
qint32 range(double delayMs);

} // namespace ZQEpQos
