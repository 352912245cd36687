#pragma once

#include <QSet>
#include <QString>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// What every embedded browser of the program shares: the page-level user
// agent, the developer tools of debug builds, and start-of-document scripts
// kept to the platform's own pages.
namespace ZQBrowserSetup {

// The page-level user agent: the engine's own, then " Tandeo/<version>/Mac".
QString userAgentFor(const QString& engineAgent);
// Gives the profile the program's user agent, made from the engine's own agent
// the first time, so that the suffix is there once however many browsers use
// the profile, and registers it as the "UserAgent" and "webUserAgent"
// defaults. Returns the agent; empty when the engine gives none.
QString applyUserAgent(QWebEngineProfile* profile);

// Developer tools come only with debug builds.
bool developerToolsEnabled();
// F12 opens the page's developer tools in a window of their own in a debug
// build; otherwise the page's menu offers no inspection.
void setUpDeveloperTools(QWebEngineView* view, QWebEnginePage* page);

// Installs the script under the name to run at the start of each document
// whose host is one of `hosts` (lower case): in the main frame only, or also
// in sub-frames when `subFrames` is set. The script may carry the login
// token, so frames of any other host never run it.
void installCookieScript(QWebEnginePage* page, const QString& name, const QString& script,
                         const QSet<QString>& hosts, bool subFrames);

// The login cookies of the platform's pages: "kez-type" ("t" for a teacher,
// "s" otherwise) and "kez-token", each a cookie of the whole site. The values
// are escaped as script strings, so no text can end the script's own.
QString loginCookieScript(bool teacher, const QString& token);

} // namespace ZQBrowserSetup
