/*
 * Empties a browser profile, first as a whole and then origin by origin. The constructor removes
 * the profile-wide data and posts start, which makes the hidden pages; each page takes origins
 * from the shared list through next until none is left. A page reports by its title, and a timer
 * moves it on when no report comes. m_busy counts the pages still at work, and the last one to run
 * dry calls finish, which calls back and deletes the object.
 */
#include "ZQWebsiteDataCleaner.h"
#include "platform/threading/ZQMainThread.h"

#include "platform/threading/ZQMainThread.h"

#include <QLoggingCategory>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcCleaner, "tandeo.container.cleaner")

const QString ClearedTitle = QStringLiteral("zq-cleared");

// Runs in the hidden page, with the origin's own rights; its title tells when
// the last deletion has ended.
const char* const ClearPage = R"(<!DOCTYPE html><html><head><script>
(function () {
    function done() { document.title = 'zq-cleared'; }
    try { localStorage.clear(); } catch (e) {}
    try { sessionStorage.clear(); } catch (e) {}
    try {
        document.cookie.split(';').forEach(function (piece) {
            var name = piece.split('=')[0].trim();
            if (name) document.cookie = name + '=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT';
        });
    } catch (e) {}
    var jobs = [];
    try {
        if (window.indexedDB && indexedDB.databases)
            jobs.push(indexedDB.databases().then(function (list) {
                return Promise.all(list.map(function (database) {
                    return new Promise(function (resolve) {
                        var request = indexedDB.deleteDatabase(database.name);
                        request.onsuccess = request.onerror = request.onblocked = resolve;
                    });
                }));
            }));
    } catch (e) {}
    try {
        if (window.caches)
            jobs.push(caches.keys().then(function (names) {
                return Promise.all(names.map(function (name) { return caches.delete(name); }));
            }));
    } catch (e) {}
    Promise.all(jobs.map(function (job) { return job.catch(function () {}); })).then(done, done);
})();
</script></head><body></body></html>)";

} // namespace

// Path, query, fragment and user name are dropped and the path becomes "/", so two pages of one
// site give equal URLs and the constructor can tell duplicates apart. Schemes other than http and
// https give an empty URL.
QUrl ZQWebsiteDataCleaner::originOf(const QUrl& url) {
    if (url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host().toLower());
    origin.setPort(url.port());
    origin.setPath(QStringLiteral("/"));
    return origin;
}

void ZQWebsiteDataCleaner::clear(QWebEngineProfile* profile, const QList<QUrl>& origins, QObject* context,
                                 std::function<void()> done, int originTimeoutMs, ZQTimerSource& timers) {
    // Nobody keeps the pointer: the object is a child of the context and goes with it, or deletes
    // itself in finish.
    new ZQWebsiteDataCleaner(profile, origins, context, std::move(done), originTimeoutMs, timers);
}

ZQWebsiteDataCleaner::ZQWebsiteDataCleaner(QWebEngineProfile* profile, QList<QUrl> origins, QObject* context,
                                           std::function<void()> done, int originTimeoutMs,
                                           ZQTimerSource& timers)
    : QObject(context)
    , m_profile(profile)
    , m_done(std::move(done))
    , m_originTimeoutMs(originTimeoutMs)
    , m_timers(timers) {
    for (const QUrl& url : origins) {
        const QUrl origin = originOf(url);
        if (!origin.isEmpty() && !m_origins.contains(origin))
            m_origins << origin;
    }
    if (m_profile) {
        m_profile->cookieStore()->deleteAllCookies();
        m_profile->clearHttpCache();
        m_profile->clearAllVisitedLinks();
    }
    // From the event loop: the caller may be inside a navigation decision.
    ZQMainThread::post(this, [this] { start(); });
}

void ZQWebsiteDataCleaner::start() {
    // The profile may have gone between the posting and this call. With the list emptied no page
    // is made, and done is still called.
    if (!m_profile)
        m_origins.clear();
    // Five origins give two pages, one origin gives one, and none gives zero, which ends the work
    // below.
    const qsizetype pages = std::min<qsizetype>(PagesAtOnce, m_origins.size());
    for (qsizetype i = 0; i < pages; ++i) {
        auto worker = std::make_unique<Worker>();
        Worker* raw = worker.get();
        raw->page = new QWebEnginePage(m_profile, this);
        raw->timeout = std::make_unique<ZQTimer>(m_timers, this);
        connect(raw->page, &QWebEnginePage::titleChanged, this, [this, raw](const QString& title) {
            // An empty origin marks a page that has already run dry. Without that test a late
            // title would lower m_busy a second time for the same page.
            if (title == ClearedTitle && !raw->origin.isEmpty())
                next(raw);
        });
        m_workers.push_back(std::move(worker));
        ++m_busy;
        next(raw);
    }
    if (m_busy == 0)
        finish();
}

void ZQWebsiteDataCleaner::next(Worker* worker) {
    // The timer still belongs to the origin just left; running on, it would skip the next one too
    // early.
    worker->timeout->stop();
    if (m_origins.isEmpty()) {
        worker->origin = QUrl();
        if (--m_busy == 0)
            finish();
        return;
    }
    worker->origin = m_origins.takeFirst();
    // An origin that never answers costs one time-out and a warning, and the page goes on with the
    // next.
    worker->timeout->start(m_originTimeoutMs, false, [this, worker] {
        qCWarning(lcCleaner) << "the storage of" << worker->origin.toString() << "was not cleared in time";
        next(worker);
    });
    // The base URL decides whose storage the script sees.
    worker->page->setHtml(QString::fromLatin1(ClearPage), worker->origin);
}

void ZQWebsiteDataCleaner::finish() {
    // The pages go before the profile does, and not inside their own signals.
    for (const std::unique_ptr<Worker>& worker : m_workers) {
        worker->timeout->stop();
        // A title arriving before the deferred deletion would otherwise reach the lambda with a
        // Worker that clear() has freed.
        worker->page->disconnect(this);
        worker->page->deleteLater();
    }
    m_workers.clear();
    // Held in a local, the callback survives even if it deletes the context and this object with
    // it; so nothing after the call may touch a member.
    const std::function<void()> done = std::exchange(m_done, nullptr);
    deleteLater();
    if (done)
        done();
}
