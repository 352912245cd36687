/*
 * Moves a browser to the URL a polled service names. A helper registers one task per cloud, and
 * start and stop resume and pause them. Each task calls userInfo for the body of its question; a
 * reply that asks for a switch comes back through taskofDidFinished, which stores it for the next
 * questions and may load its URL. Browser and manager are held weakly and may end first, but route
 * and user are plain references and must outlive their use here.
 */
#include "ZQRoomMvpHelper.h"

#include "ZQPollingManager.h"
#include "ZQRoomPollingTask.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"

#include <QWebEngineView>

ZQWebEngineMvpBrowser::ZQWebEngineMvpBrowser(QWebEngineView* view)
    : ZQMvpBrowser(view)
    , m_view(view) {}

QUrl ZQWebEngineMvpBrowser::currentUrl() const {
    return m_view ? m_view->url() : QUrl();
}

void ZQWebEngineMvpBrowser::loadUrl(const QUrl& url) {
    if (m_view)
        m_view->load(url);
}

ZQRoomMvpHelper::ZQRoomMvpHelper(ZQMvpBrowser* webView, QString tencentKey, QString aliKey, QString urlKey,
                                 ZQPollingManager& manager, ZQSwitchRoute& route, const ZQUserManager& user,
                                 QObject* parent)
    : ZQPollingTaskDelegate(parent)
    , m_webView(webView)
    , m_tencentKey(std::move(tencentKey))
    , m_aliKey(std::move(aliKey))
    , m_urlKey(std::move(urlKey))
    , m_manager(&manager)
    , m_route(route)
    , m_user(user) {
    // Handing out this object from the base constructor works because new tasks are paused and
    // only store the pointer; userInfo, still pure at this point, is not called.
    ready();
}

ZQRoomMvpHelper::~ZQRoomMvpHelper() {
    // Must run before ~QObject clears the tasks' weak pointers, or the owner check would no longer
    // match and the tasks would stay until the next tick.
    clean();
}

void ZQRoomMvpHelper::ready() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_manager)
        return;
    m_manager->addTaskByKey(m_tencentKey, this);
    m_manager->addTaskByKey(m_aliKey, this);
}

void ZQRoomMvpHelper::start() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_running)
        return;
    m_running = true;
    if (!m_manager)
        return;
    m_manager->resumeTaskBy(m_tencentKey);
    m_manager->resumeTaskBy(m_aliKey);
}

void ZQRoomMvpHelper::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_running)
        return;
    m_running = false;
    if (!m_manager)
        return;
    m_manager->pauseTaskBy(m_tencentKey);
    m_manager->pauseTaskBy(m_aliKey);
}

void ZQRoomMvpHelper::clean() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_manager)
        return;
    m_manager->removeTaskBy(m_tencentKey, this);
    m_manager->removeTaskBy(m_aliKey, this);
}

std::optional<QString> ZQRoomMvpHelper::shownUrl() const {
    if (!m_webView)
        return std::nullopt;
    const QUrl url = m_webView->currentUrl();
    if (url.isEmpty())
        return std::nullopt;
    // Full encoding turns spaces and non-ASCII characters into escapes, so the body carries a
    // plain ASCII address.
    return url.toString(QUrl::FullyEncoded);
}

QJsonValue ZQRoomMvpHelper::currentServer() const {
    // Undefined, not null, stands for no reply yet. A reply without the field gives the same, and
    // in both cases userInfo leaves the member out.
    if (!m_hasMvpInfo)
        return QJsonValue(QJsonValue::Undefined);
    return m_mvpInfo.value(QLatin1String(ZQ_MVP_CURRENT_SERVER));
}

void ZQRoomMvpHelper::taskofDidFinished(const QString&, const QVariant& result,
                                        const std::optional<ZQRequestError>&) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QJsonValue data = result.value<QJsonValue>();
    if (!data.isObject())
        return;
    // Stored ahead of the URL and running checks, so currentServer follows the latest reply even
    // when nothing is loaded.
    m_mvpInfo = data.toObject();
    m_hasMvpInfo = true;
    const QJsonValue urlValue = m_mvpInfo.value(m_urlKey);
    if (!urlValue.isString() || urlValue.toString().isEmpty())
        return;
    if (!m_running)
        return;
    // Strict parsing makes malformed text an invalid URL, and a relative one such as "/room" has
    // no scheme; neither replaces the shown page.
    const QUrl url(urlValue.toString(), QUrl::StrictMode);
    if (m_webView && url.isValid() && !url.isRelative())
        m_webView->loadUrl(url);
    // From here on the classroom service decides the line.
    route().mvpRunning();
}

// The reply's URL is read from mvpUrl, the same field in which userInfo sends the shown one.
ZQRoomOutsideMvpHelper::ZQRoomOutsideMvpHelper(ZQMvpBrowser* webView, ZQPollingManager& manager,
                                               ZQSwitchRoute& route, const ZQUserManager& user,
                                               QObject* parent)
    : ZQRoomMvpHelper(webView, QString::fromLatin1(ZQ_POLLING_ROOM_OUTSIDE_TENCENT),
                      QString::fromLatin1(ZQ_POLLING_ROOM_OUTSIDE_ALI), QString::fromLatin1(ZQ_MVP_URL),
                      manager, route, user, parent) {}

QJsonValue ZQRoomOutsideMvpHelper::userInfo() const {
    const ZQUserManager& user = this->user();
    QJsonObject body{
        {ZQ_MVP_ACCOUNT_ID, qint64(user.userId())},
        {ZQ_MVP_CLIENT_TYPE, user.isTeacher() ? "T" : "S"},
    };
    if (const std::optional<QString> url = shownUrl())
        body.insert(ZQ_MVP_URL, *url);
    const qint64 line = route().currentLine();
    body.insert(ZQ_MVP_PROTOCOL_OUTER, (line == 1 || line == 3) ? "http" : "https");
    const QJsonValue server = currentServer();
    if (!server.isUndefined())
        body.insert(ZQ_MVP_CURRENT_SERVER, server);
    return body;
}

ZQRoomInsideMvpHelper::ZQRoomInsideMvpHelper(ZQMvpBrowser* webView, ZQPollingManager& manager,
                                             ZQSwitchRoute& route, const ZQUserManager& user, QObject* parent)
    : ZQRoomMvpHelper(webView, QString::fromLatin1(ZQ_POLLING_ROOM_INSIDE_TENCENT),
                      QString::fromLatin1(ZQ_POLLING_ROOM_INSIDE_ALI), QString::fromLatin1(ZQ_MVP_PROTOCOL),
                      manager, route, user, parent) {}

QJsonValue ZQRoomInsideMvpHelper::userInfo() const {
    // Unlike the outside body, this one has no client type or protocol member, and the shown URL
    // travels as mvpProtocol.
    QJsonObject body{{ZQ_MVP_ACCOUNT_ID, qint64(user().userId())}};
    if (const std::optional<QString> url = shownUrl())
        body.insert(ZQ_MVP_PROTOCOL, *url);
    const QJsonValue server = currentServer();
    if (!server.isUndefined())
        body.insert(ZQ_MVP_CURRENT_SERVER, server);
    return body;
}
