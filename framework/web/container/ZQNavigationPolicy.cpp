/*
 * Decides whether the browser may go on with a navigation and which state stands for the new page.
 * decide() first turns away blank pages, logouts and rewritten URLs, leaving the current state
 * untouched. Past that point it retires the old state, then picks the new one by path and query.
 * The host does the outward work, such as loading, polling and opening windows.
 */
#include "ZQNavigationPolicy.h"

#include <QUrlQuery>

bool ZQNavigationPolicy::needItTest(const QString& path) {
    static const char* const paths[] = {"ittest",
                                        "itguide",
                                        "studentclient/activity",
                                        "studentclient/activityList",
                                        "studentclient/pointsMall",
                                        "kova-student/home",
                                        "kova-student/exp",
                                        "kova-student/review"};
    for (const char* part : paths)
        if (path.contains(QLatin1String(part)))
            return true;
    return false;
}

bool ZQNavigationPolicy::isClassroomUrl(const QString& absoluteUrl) {
    return !absoluteUrl.contains(QLatin1String("replay.html")) &&
           absoluteUrl.contains(QLatin1String("classroom_id"));
}

// Reads a flag by its first telling character, after leading spaces, one sign and zeros. " -007"
// is true through its 7, "000" runs out of characters and is false, and "no" is false because of
// its n.
bool ZQNavigationPolicy::boolValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The first nativeType item settles it: "nativeType=0&nativeType=1" gives false.
bool ZQNavigationPolicy::nativeFlag(const QUrl& url) {
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items)
        if (name == QLatin1String("nativeType"))
            return boolValue(value);
    return false;
}

void ZQNavigationPolicy::rememberHome(const QString& url) {
    m_homePage = true;
    m_host->getUserInfoFromCookie();
    m_host->setHomeUrl(url);
}

bool ZQNavigationPolicy::decide(const ZQNavigationAction& action) {
    const QUrl& url = action.url;
    const QString absolute = url.toString();
    const QString path = url.path();

    m_host->webViewWillLoadUrl(url);
    if (absolute == QLatin1String("about:blank"))
        return false;
    // Subframes load freely and never touch the page state.
    if (!action.isMainFrame)
        return true;
    if (path.contains(QLatin1String("login")) && m_host->isWebLogin()) {
        m_host->activeLogout();
        return false;
    }
    // An empty result means the URL stands as it is. The host must return one for a URL already
    // rewritten, or no load would ever get through.
    const QUrl rewritten = m_host->switchedUrl(url);
    if (!rewritten.isEmpty()) {
        // Loaded through the browser, never pasted into a script, and not
        // escaped again: the page wrote the URL it wants.
        m_host->loadSwitchedUrl(rewritten);
        return false;
    }

    // The old state hears of its end while it still exists, and before leaveClassroom.
    if (m_topState)
        m_topState->onKillActive();

    const bool classroom = isClassroomUrl(absolute);
    const bool native = classroom && nativeFlag(url);
    if (!classroom) {
        if (m_topState)
            m_topState->leaveClassroom();
        m_host->outsidePollingRun();
    }

    // Has to be read before the reset; the student home branch below needs it to note a return
    // from a web classroom.
    const bool wasClassroom = m_topState && m_topState->isClassroom();
    m_topState.reset();
    m_homePage = false;

    if (path.contains(QLatin1String("teacherkez/home")))
        rememberHome(absolute);
    if (path.contains(QLatin1String("kova-teacher-client/waitingForClass.html")))
        rememberHome(absolute);

    const bool isReload = action.type == ZQNavigationAction::Type::Reload;
    std::unique_ptr<ZQBaseState> state;
    // The first match wins, so the order matters: a preview-lesson-teacher page whose URL also
    // carries classroom_id gets the pre-class test state, not a classroom.
    if (path.contains(QLatin1String("students/home")) || path.contains(QLatin1String("studentclient/home"))) {
        rememberHome(absolute);
        state = m_host->makeState(ZQStateKind::StudentHome, absolute, isReload);
        if (wasClassroom)
            m_host->userBackFromWebClassroom();
    } else if (path.contains(QLatin1String("preview-lesson-teacher"))) {
        state = m_host->makeState(ZQStateKind::ClassPreTest, absolute, isReload);
    } else if (classroom && native) {
        // The check and the opening share one lock, so a repeated navigation finds the open window
        // and adds no second one. The browser stays on its page, with no top state and m_topUrl
        // unchanged.
        QMutexLocker locker(&m_lock);
        if (!m_host->hasNativeClassroom())
            m_host->showNativeRoom(absolute);
        return false;
    } else if (classroom) {
        m_host->insidePollingRun();
        state = m_host->makeState(ZQStateKind::ClassRoom, absolute, isReload);
        if (state)
            m_currentClassroomID = state->roomId();
    } else if (needItTest(path)) {
        state = m_host->makeState(ZQStateKind::ItTest, absolute, isReload);
    } else if (!m_host->trainingSiteHost().isEmpty() && url.host() == m_host->trainingSiteHost() &&
               path.contains(QLatin1String("connect"))) {
        m_host->showMacMindFlash(absolute);
        return false;
    } else {
        state = m_host->makeState(ZQStateKind::Base, absolute, isReload);
    }

    m_topState = std::move(state);
    m_topUrl = absolute;
    if (m_topState)
        m_topState->onWillSetActive();

    if (action.type == ZQNavigationAction::Type::BackForward)
        m_isNavigationTypeBack = true;
    // A reload that was not marked as the user's own ends here and skips the scaling. Other
    // accepted navigations clear the mark, so it serves once.
    if (isReload && !m_userRefresh)
        return true;
    m_userRefresh = false;
    m_host->scaleForUrl(url);
    return true;
}
