#pragma once

#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;

// Removes what the pages keep in a browser profile: its cookies, its HTTP
// cache and its visited links, and, origin by origin, the pages' storage
// (local and session storage, IndexedDB, the cache storage) and the cookies
// their scripts see. The engine offers no call that removes a page's storage,
// so each origin is opened in a hidden page of the profile, from text and
// without a request, and cleared from inside; a few such pages work at once,
// since each site starts a renderer of its own. Done is called once every
// origin is cleared, or has not answered within the time-out; when the
// context goes first it is not called.
class ZQWebsiteDataCleaner : public QObject {
    Q_OBJECT
public:
    static constexpr int OriginTimeoutMs = 10000;
    static constexpr int PagesAtOnce = 2;

    static void clear(QWebEngineProfile* profile, const QList<QUrl>& origins, QObject* context,
                      std::function<void()> done, int originTimeoutMs = OriginTimeoutMs,
                      ZQTimerSource& timers = ZQTimerSource::system());

    // The scheme, host and port of a URL, as the origin the storage is kept
    // under; empty for a URL without a host.
    static QUrl originOf(const QUrl& url);

private:
    ZQWebsiteDataCleaner(QWebEngineProfile* profile, QList<QUrl> origins, QObject* context,
                         std::function<void()> done, int originTimeoutMs, ZQTimerSource& timers);
    // One hidden page and the origin it clears now.
    struct Worker {
        QWebEnginePage* page = nullptr;
        std::unique_ptr<ZQTimer> timeout;
        QUrl origin;
    };
    void start();
    void next(Worker* worker);
    void finish();

    QPointer<QWebEngineProfile> m_profile;
    QList<QUrl> m_origins;
    std::function<void()> m_done;
    int m_originTimeoutMs;
    ZQTimerSource& m_timers;
    std::vector<std::unique_ptr<Worker>> m_workers;
    int m_busy = 0;
};
