#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// How an event class's typed fields meet its JSON parameters. Every event
// class of the catalogue states its kinds once, in its declaration:
//
//     class ZQJSCameraEvent : public ZQJSBridgeEvent {
//         Q_GADGET
//         ZQ_JS_EVENT("camera")
//         ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "cameraStatusList"})
//         ...
//
// and this shared code does the filling and writing through the model mapper,
// so no class parses its parameters by hand.
struct ZQJSEventCoding {
    enum class Decoding {
        None,     // the handler reads params as the page sent them
        ByObject, // an object fills the declared fields by JSON key
        ByList,   // an array fills the list field, one model per object element
        OneModel, // the whole object fills the one model field
    };
    enum class Encoding {
        None,          // params stay as the sender set them
        ByModel,       // the declared fields that hold something, plus "timestamp"
        ByList,        // the array written from the list field
        ByObjectField, // the object field itself
    };

    Decoding decoding = Decoding::None;
    const char* decodingField = nullptr;
    Encoding encoding = Encoding::None;
    const char* encodingField = nullptr;
    // Whether decoding by object logs the fields that kept their defaults
    // (members missing or of the wrong type, or parameters that are no object).
    bool reportsUnfilled = false;

    void decode(ZQJSBridgeEvent& event) const;
    void encode(ZQJSBridgeEvent& event) const;

    static void decodeByObject(ZQJSBridgeEvent& event, const QJsonValue& params,
                               bool reportsUnfilled = false);
    // The log line of a decoding that left fields at their defaults; nothing
    // when the report is complete.
    static void reportUnfilled(const ZQJSBridgeEvent& event, const ZQModelJson::FillReport& report);
    static void reportNotAnObject(const ZQJSBridgeEvent& event, const QJsonValue& params);
    static QJsonObject encodeByModel(const ZQJSBridgeEvent& event);
};

#define ZQ_JS_CODING(...)                                                                                    \
public:                                                                                                      \
    static ZQJSEventCoding coding() {                                                                        \
        return ZQJSEventCoding __VA_ARGS__;                                                                  \
    }                                                                                                        \
    void decodeParams() override {                                                                           \
        coding().decode(*this);                                                                              \
    }                                                                                                        \
    void encodeParams() override {                                                                           \
        coding().encode(*this);                                                                              \
    }                                                                                                        \
                                                                                                             \
private:
