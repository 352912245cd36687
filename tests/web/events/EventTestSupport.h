#pragma once

#include "TestSupport.h"

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace EventTest {

// Any JSON value from its text, scalars included.
inline QJsonValue json(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.array().at(0);
}

inline QString text(const QJsonValue& value) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// A new event of the named class filled from the page's parameters the way the
// event centre does it.
inline ZQJSBridgeEventPtr decoded(const char* className, const QJsonValue& params) {
    const auto cls = ZQJSEventClass::named(QString::fromLatin1(className));
    EXPECT_TRUE(cls) << className;
    if (!cls)
        return nullptr;
    ZQJSBridgeEventPtr event = cls->make();
    event->params = params;
    event->decodeParams();
    return event;
}

// The event's fields as JSON by field name: the fields that hold something, and
// its time stamp.
inline QJsonObject fields(const ZQJSBridgeEvent& event) {
    QJsonObject json;
    const QVariantMap values = event.propertyValues();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!ZQModelJson::holdsNothing(it.value()))
            json.insert(it.key(), ZQModelJson::toJson(it.value(), ZQModelJson::Empty::Omitted));
    }
    json.insert(QStringLiteral("timestamp"), event.timestamp);
    return json;
}

// Every member the expectation names must match; a null in the expectation
// means the member must be missing (the field holds nothing). Arrays match
// element by element and must have the same length.
inline void expectMatches(const QJsonValue& actual, const QJsonValue& expected, const QString& path = {}) {
    if (expected.isObject()) {
        ASSERT_TRUE(actual.isObject()) << path.toStdString() << " is " << text(actual).toStdString();
        const QJsonObject object = actual.toObject();
        const QJsonObject wanted = expected.toObject();
        for (auto it = wanted.begin(); it != wanted.end(); ++it) {
            const QString member = path + "." + it.key();
            if (it.value().isNull())
                EXPECT_FALSE(object.contains(it.key())) << member.toStdString() << " is present";
            else
                expectMatches(object.value(it.key()), it.value(), member);
        }
    } else if (expected.isArray()) {
        ASSERT_TRUE(actual.isArray()) << path.toStdString() << " is " << text(actual).toStdString();
        const QJsonArray array = actual.toArray();
        const QJsonArray wanted = expected.toArray();
        ASSERT_EQ(array.size(), wanted.size()) << path.toStdString() << " is " << text(actual).toStdString();
        for (qsizetype i = 0; i < wanted.size(); ++i)
            expectMatches(array.at(i), wanted.at(i), path + "[" + QString::number(i) + "]");
    } else {
        EXPECT_EQ(actual, expected) << path.toStdString() << ": " << text(actual).toStdString()
                                    << " instead of " << text(expected).toStdString();
    }
}

// The enter-room event the page's parameters make.
inline std::shared_ptr<ZQJSEnterRoomEvent> room(const char* params) {
    return std::static_pointer_cast<ZQJSEnterRoomEvent>(decoded("ZQJSEnterRoomEvent", json(params)));
}

// Derived codes set with their text: each step sets the text on the same
// object, so a text outside the table shows whether the earlier code stays.
struct Step {
    const char* text;
    int expected;
};

// The warnings the page events log while it lives.
inline constexpr char EventsLogCategory[] = "tandeo.events";
using EventWarnings = TestSupport::CategoryWarnings<EventsLogCategory>;

// What a page's reply function was given, in order.
struct Answers {
    QList<QJsonValue> received;
    ZQBridgeReply reply() {
        return [this](const QJsonValue& answer) { received << answer; };
    }
};

} // namespace EventTest
