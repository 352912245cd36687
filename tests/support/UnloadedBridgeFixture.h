#pragma once

#include "TestSupport.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

// A bridge on a page that never loads, and the event centre over it: what the
// page sends is handed straight to the bridge's protocol.
class UnloadedBridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        page = new ZQWebPage(&profile);
        bridge = ZQWebViewJavascriptBridge::bridgeForWebView(page, TestSupport::platformPagesOnly());
        center = std::make_shared<ZQJSEventCenter>(bridge);
    }
    void TearDown() override {
        delete bridge;
        delete page;
    }
    void pageSends(const QJsonArray& messages) {
        bridge->core().handleMessagesFromPage(QString::fromUtf8(QJsonDocument(messages).toJson()));
    }

    QWebEngineProfile profile;
    ZQWebPage* page = nullptr;
    ZQWebViewJavascriptBridge* bridge = nullptr;
    std::shared_ptr<ZQJSEventCenter> center;
};
