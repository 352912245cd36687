/*
 * Prepares an embedded browser in separate steps: one marks the profile's user agent, one sets up
 * page inspection, one installs a script limited to named hosts. The steps share no state except a
 * property stored on the profile, which remembers the engine's agent between calls. The login
 * cookie text is built on its own and only reaches a page when a caller passes it on as a script.
 */
#include "ZQBrowserSetup.h"

#include "ZQScriptLiteral.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/settings/ZQRegisteredDefaults.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QShortcut>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <algorithm>

namespace {

// Where the profile keeps the engine's own agent, read before the first change.
const char* const EngineAgentProperty = "zqEngineUserAgent";

} // namespace

QString ZQBrowserSetup::userAgentFor(const QString& engineAgent) {
    // The platform's pages expect "Mac" as the desktop client's platform.
    return QStringLiteral("%1 %2/%3/%4")
        .arg(engineAgent, QStringLiteral("Tandeo"), ZQDeviceInfo::appVersionString(), QStringLiteral("Mac"));
}

QString ZQBrowserSetup::applyUserAgent(QWebEngineProfile* profile) {
    if (!profile)
        return QString();
    // Reading the agent back from the profile a second time would give the already extended text.
    // With engine agent "E" and version 1.2, the first call stores "E" and sets "E
    // Tandeo/1.2/Mac"; a second call starts from "E" again and sets the same text.
    QVariant engineAgent = profile->property(EngineAgentProperty);
    // Tests for a stored value, not for a non-empty one, so an empty agent is remembered as well
    // and later calls also return empty.
    if (!engineAgent.isValid()) {
        engineAgent = profile->httpUserAgent();
        profile->setProperty(EngineAgentProperty, engineAgent);
    }
    if (engineAgent.toString().isEmpty())
        return QString();
    const QString agent = userAgentFor(engineAgent.toString());
    profile->setHttpUserAgent(agent);
    ZQRegisteredDefaults::registerDefault(QLatin1String(ZQUserDefaultsKeys::UserAgent), agent);
    ZQRegisteredDefaults::registerDefault(QLatin1String(ZQUserDefaultsKeys::WebUserAgent), agent);
    return agent;
}

// Decided at compile time by NDEBUG, so it cannot change while the program runs.
bool ZQBrowserSetup::developerToolsEnabled() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void ZQBrowserSetup::setUpDeveloperTools(QWebEngineView* view, QWebEnginePage* page) {
    if (!view || !page)
        return;
    if (developerToolsEnabled()) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F12), view);
        // The page is the connection's context object, so the connection ends with the page and
        // the captured pointer is not used after that.
        QObject::connect(shortcut, &QShortcut::activated, page, [page] {
            auto* tools = new QWebEngineView;
            // The window has no parent and no other owner here; closing it is what frees it.
            tools->setAttribute(Qt::WA_DeleteOnClose);
            tools->page()->setInspectedPage(page);
            tools->show();
        });
    } else {
        page->action(QWebEnginePage::InspectElement)->setVisible(false);
    }
}

void ZQBrowserSetup::installCookieScript(QWebEnginePage* page, const QString& name, const QString& script,
                                         const QSet<QString>& hosts, bool subFrames) {
    if (!page || script.isEmpty())
        return;
    // A QSet has no fixed order, so sorting makes the same hosts give the same script text each
    // time.
    QStringList sorted = hosts.values();
    std::sort(sorted.begin(), sorted.end());
    // Joined in front of the host test. Without sub-frames the line reads "if (window.top !==
    // window || hosts.indexOf(...) < 0) return;", with them only the host test is left.
    const QString frameRule = subFrames ? QString() : QStringLiteral("window.top !== window || ");
    // All three values go in through one arg() call, so a "%1" inside the script is left as it is.
    // The page's host is lowered before the lookup, so an entry with capitals would never match.
    const QString guarded =
        QStringLiteral("(function () {\n"
                       "    var hosts = %1;\n"
                       "    if (%2hosts.indexOf(location.hostname.toLowerCase()) < 0) return;\n"
                       "%3\n"
                       "})();")
            .arg(QString::fromUtf8(
                     QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)),
                 frameRule, script);
    QWebEngineScript entry;
    entry.setName(name);
    entry.setSourceCode(guarded);
    // Runs before the page's own scripts, so they already find what this one has set.
    entry.setInjectionPoint(QWebEngineScript::DocumentCreation);
    entry.setWorldId(QWebEngineScript::MainWorld);
    entry.setRunsOnSubFrames(subFrames);
    page->scripts().insert(entry);
}

QString ZQBrowserSetup::loginCookieScript(bool teacher, const QString& token) {
    const QString expiry = QStringLiteral(";path=/;expires=Fri, 09 Mar 2030 04:31:18 GMT");
    // The literals bring their own quotes. For a student with token "ab" the first line joins
    // 'kez-type=' and "s", the second 'kez-token=' and "ab", and both end with the same path and
    // expiry.
    return QStringLiteral("document.cookie = 'kez-type=' + %1 + %3;\n"
                          "document.cookie = 'kez-token=' + %2 + %3;")
        .arg(ZQScriptLiteral::string(teacher ? QStringLiteral("t") : QStringLiteral("s")),
             ZQScriptLiteral::string(token), ZQScriptLiteral::string(expiry));
}
