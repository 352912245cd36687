// Feeds arbitrary page answers to the bridge's message handling.
#include "web/bridge/ZQBridgeCore.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <cstdint>

namespace {
// Answers each script with true before evaluateScript returns, so what the core does with an
// answer runs inside its own call and needs no event loop.
class ImmediatePage : public ZQBridgeScriptHost {
public:
    void evaluateScript(const QString&, std::function<void(const QVariant&)> done) override {
        if (done)
            done(true);
    }
    QString trustedOrigin() const override { return QStringLiteral("https://pages.example"); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static's initialiser runs once per process, so the filter rule is set on the first input
    // and not again for each one.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("tandeo.bridge.warning=false"));
        return true;
    }();
    (void)quiet;
    ImmediatePage page;
    ZQBridgeCore core(&page);
    core.reset();
    int answered = 0;
    for (int i = 0; i < 3; ++i)
        core.callHandler(QStringLiteral("ask"), QJsonObject{}, [&](const QJsonValue&) { ++answered; });
    core.handleBridgeUrl(QUrl(QStringLiteral("https://__bridge_loaded__")));
    core.registerHandler(QStringLiteral("echo"),
                         [](const QJsonValue& value, const ZQBridgeReply& reply) { reply(value); });
    // Removes its own registration while it is running and replies only afterwards, so the input
    // can reach a call whose handler is already gone.
    core.registerHandler(QStringLiteral("remove"), [&core](const QJsonValue&, const ZQBridgeReply& reply) {
        core.removeHandler(QStringLiteral("remove"));
        reply(QJsonValue());
    });
    // Bytes that aren't valid UTF-8 become replacement characters, so any input gives a string.
    core.handleMessagesFromPage(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
