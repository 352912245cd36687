#pragma once

#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

namespace RoomTest {

inline QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// The warnings of the room models logged while it lives.
inline constexpr char RoomLogCategory[] = "tandeo.room";
using RoomWarnings = TestSupport::CategoryWarnings<RoomLogCategory>;

} // namespace RoomTest
