#include "ZQMainWebViewController.h"

#include "ZQBrowserProfile.h"
#include "ZQMainWebPage.h"
#include "ZQMainWebServices.h"
#include "ZQWebsiteDataCleaner.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/settings/ZQSettings.h"
#include "session/ZQUserManager.h"

#include <QPointer>
#include <QStringDecoder>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <optional>

// The login that the platform's pages keep in their cookie, and the logout
// that clears what the pages stored.

namespace {

int hexValue(QChar c) {
    if (c >= '0' && c <= '9')
        return c.unicode() - '0';
    if (c >= 'a' && c <= 'f')
        return c.unicode() - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// Percent-escapes decoded as UTF-8; a malformed escape or byte sequence gives none.
std::optional<QString> percentDecoded(const QString& text) {
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(QLatin1Char(utf8[i + 1]));
        const int low = hexValue(QLatin1Char(utf8[i + 2]));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

void ZQMainWebViewController::getUserInfoFromCookie() {
    if (m_context.user.isWebLogin() || !m_page)
        return;
    QPointer<ZQMainWebViewController> self(this);
    m_page->runJavaScript(QStringLiteral("document.cookie"), [self](const QVariant& result) {
        // A later read may have logged the user in meanwhile.
        if (self && result.typeId() == QMetaType::QString && !self->m_context.user.isWebLogin())
            self->readCookie(result.toString());
    });
}

std::optional<QString> ZQMainWebViewController::tokenFromCookie(const QString& cookie) {
    std::optional<QString> token;
    for (const QString& piece : cookie.split(QLatin1Char(';'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString name = piece.left(equals < 0 ? piece.size() : equals).trimmed();
        if (name != QLatin1String("kez-token"))
            continue;
        // Base64 tokens end in "=" padding: the value is everything after the first "=".
        token = equals < 0 ? std::optional<QString>() : percentDecoded(piece.mid(equals + 1));
    }
    return token;
}

void ZQMainWebViewController::readCookie(const QString& cookie) {
    m_context.user.loginWithAuthToken(tokenFromCookie(cookie).value_or(QString()));
    m_context.services.ensureQosManager();
}

QList<QUrl> ZQMainWebViewController::platformOrigins() const {
    // Only pages store anything, and every platform page shown is noted.
    QList<QUrl> origins;
    if (m_page && m_context.settings.isPlatformHost(m_page->url()))
        origins << m_page->url();
    origins << ZQBrowserProfile::notedOrigins(m_profile);
    return origins;
}

void ZQMainWebViewController::clearWebView(std::function<void()> completion) {
    // Every kind of website data the profile keeps, the pages' storage
    // included; the route is reset only once it is gone, since the reset
    // rebuilds the web content.
    ZQSwitchRoute& route = m_context.route;
    QPointer<QWebEngineProfile> profile = m_profile;
    ZQWebsiteDataCleaner::clear(m_profile, platformOrigins(), this, [&route, profile, completion] {
        ZQBrowserProfile::forgetOrigins(profile);
        route.resetRoute();
        if (completion)
            completion();
    });
}

void ZQMainWebViewController::activeLogout(std::function<void()> completion) {
    if (!m_context.user.isWebLogin())
        return;
    m_context.user.logout();
    if (m_page)
        m_page->scripts().clear();
    clearWebView(std::move(completion));
}

void ZQMainWebViewController::activeLogin(const QString& token) {
    m_context.user.loginWithAuthToken(token);
}
