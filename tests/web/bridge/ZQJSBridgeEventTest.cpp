/*
 * Checks the text form of a bridge response, where data travels as escaped JSON text inside the
 * envelope.
 */
#include "web/bridge/ZQJSBridgeEvent.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(BridgeResponse, EnvelopeCarriesCodeAndOnlyTheSetMembers) {
    EXPECT_EQ(ZQJSBridgeResponse().description(), R"({"code":0})");
    const auto answer = ZQJSBridgeResponse::withData(QJsonObject{{"a", 1}});
    EXPECT_EQ(answer.description(), R"({"code":0,"data":"{\"a\":1}"})");
}

} // namespace
