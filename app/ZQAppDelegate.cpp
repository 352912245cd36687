#include "ZQAppDelegate.h"

#include "ZQAppTool.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QUrl>
#include <QUrlQuery>

namespace {

Q_LOGGING_CATEGORY(lcApp, "tandeo.app")

// URLs come from other programs: anything longer is no URL of ours.
constexpr qsizetype MaxUrlLength = 8192;

std::optional<QUrl> tandeoUrl(const QString& text) {
    if (text.isEmpty() || text.size() > MaxUrlLength)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("tandeo"))
        return std::nullopt;
    return url;
}

} // namespace

ZQAppDelegate::ZQAppDelegate(ZQSwitchRoute& route, ZQNotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_route(route)
    , m_notifications(notifications) {}

ZQAppDelegate::~ZQAppDelegate() {
    m_notifications.removeObserver(this);
}

void ZQAppDelegate::applicationDidFinishLaunching() {
    m_notifications.addObserver(QLatin1String(ZQNotificationNames::SwitchRoute), this,
                                [this](const ZQNotification&) { onSwitchRouteNotification(); });
}

void ZQAppDelegate::onSwitchRouteNotification() {
    if (!m_toolMenu)
        return;
    const qint64 line = m_route.currentLine();
    for (QAction* item : m_toolMenu->actions())
        item->setChecked(ZQAppTool::tagOf(item) == line);
}

QString ZQAppDelegate::tokenOf(const QString& text) {
    const std::optional<QUrl> url = tandeoUrl(text);
    if (!url)
        return QString();
    QString token;
    for (const auto& [name, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("token"))
            token = value;
    }
    return token;
}

ZQAppDelegate::URLHandling ZQAppDelegate::handleURLEvent(const QString& text) {
    if (!tandeoUrl(text)) {
        // The text may be anything another program passed: only that it came.
        qCWarning(lcApp) << "ignored a handed-in argument that is no tandeo URL";
        return URLHandling::Ignored;
    }
    // Read as the platform defines it; what a token passed this way should do
    // is not settled, so it does nothing.
    const bool hasToken = !tokenOf(text).isEmpty();
    qCInfo(lcApp) << "took a tandeo URL" << (hasToken ? "with a token" : "without a token");
    return URLHandling::Taken;
}
