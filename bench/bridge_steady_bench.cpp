// A steady stream of page-to-native calls with replies through the real
// browser, for minutes on end: how many are answered, how many are lost, how
// long they take, and the resident memory of the whole process tree (this
// process and every QtWebEngineProcess under it, read from /proc) at the start,
// every minute and at the end.
//
//   bridge_steady_bench [seconds] [calls per second]     (default 600 and 50)
//
// The page makes each call from a timer task of its own, as calls made on page
// events are, keeping to the rate by the page's clock.

#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include "BenchSupport.h"
#include "LocalPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The page keeps the count itself: tick() makes whatever calls are due, and each reply updates one
// shared state object that steadyState() hands out as JSON. The number due comes from the time
// since t0, not from counting ticks, so a late timer catches up. At 50 calls per second the timer
// fires every 20 ms, and a tick at 100 ms brings the number made to 5. Each call carries its own
// number, which the reply must bring back or it counts as wrong as well as answered.
const char* const bridge_steady_benchPageHtml = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>idle</title></head>
<body><script>
var bridge = null;
window.WVJBCallbacks = [function (b) { bridge = b; document.title = 'ready'; }];
var frame = document.createElement('iframe');
frame.style.display = 'none';
frame.src = 'https://__bridge_loaded__';
document.documentElement.appendChild(frame);

// Round trips in whole ms; the last bucket holds a second and more.
var state = { made: 0, answered: 0, wrong: 0, maxMs: 0, buckets: new Array(1001).fill(0) };
var rate = 0, t0 = 0, timer = null;

function call(n) {
    var t = performance.now();
    bridge.callHandler('steady', { n: n }, function (answer) {
        var ms = performance.now() - t;
        if (!answer || answer.n !== n) { state.wrong++; }
        state.answered++;
        state.maxMs = Math.max(state.maxMs, ms);
        state.buckets[Math.min(1000, Math.floor(ms))]++;
    });
}
function tick() {
    var due = Math.floor((performance.now() - t0) * rate / 1000);
    while (state.made < due) { call(state.made++); }
}
window.startSteady = function (callsPerSecond) {
    rate = callsPerSecond;
    t0 = performance.now();
    timer = setInterval(tick, Math.max(1, Math.floor(1000 / rate)));
};
window.stopSteady = function () { clearInterval(timer); };
window.steadyState = function () { return JSON.stringify(state); };
</script></body></html>)";

// Turns the asynchronous runJavaScript into a plain call by running a nested event loop until the
// result arrives. Timers and bridge calls go on being handled meanwhile, and the lambda may refer
// to locals because the function does not return before it has run.
QVariant bridge_steady_benchEvaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    // A callback that had already run would have called quit() on a loop not yet started, which
    // has no effect; entering the loop then would wait for good.
    if (!done)
        loop.exec();
    return result;
}

// Waits with the event loop running, since the bridge's handler and the page's signals are served
// on this thread; a plain sleep would hold up the calls being measured.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Resident memory of a process tree, from /proc.
struct TreeMemory {
    // The sum of RSS counts a page shared by several processes once in each of them; PSS splits
    // such a page among its sharers, so its sum is nearer to what the tree really takes.
    qint64 rssKb = 0;
    qint64 pssKb = 0;
    qint64 ownRssKb = 0;
    int processes = 0;
};

// Gives the number after the first line that starts with the field. The field includes its colon,
// so "Pss:" does not match a longer name such as "Pss_Anon:". A line "VmRSS:   20480 kB" gives
// 20480; a file that can't be opened, as when the process has ended, gives 0.
qint64 kilobytesOf(const QString& path, const QByteArray& field) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 parentOf(const QString& pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The command name may hold blanks and parentheses; the fields after it do not.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Counted after the command name, field 0 is the state and field 1 the parent: "42 (a b) S 7
    // ..." leaves "S 7 ...", which gives 7.
    return fields.value(1).toLongLong();
}

TreeMemory treeMemory() {
    const qint64 self = getpid();
    // The parents are all read first, so the tree is built from one table. A process that ended in
    // between gets -1, which matches no pid in the tree.
    QHash<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid)
            parents.insert(pid, parentOf(entry));
    }
    QList<qint64> tree{self};
    // The list grows while it is walked, so children of children are found too. It goes by index
    // because append may move the elements.
    for (qsizetype i = 0; i < tree.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == tree[i])
                tree.append(it.key());
    TreeMemory memory;
    for (qint64 pid : tree) {
        const qint64 rss = kilobytesOf(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
        memory.rssKb += rss;
        memory.pssKb += kilobytesOf(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
        if (pid == self)
            memory.ownRssKb = rss;
    }
    memory.processes = int(tree.size());
    return memory;
}

// Walks the histogram until it has passed the wanted rank and gives that bucket's lower edge in
// ms. With 1000 answers and p 0.99 the rank is 990. The rank is at least 1, so with no answers no
// bucket reaches it and the result is the number of buckets.
double bridge_steady_benchPercentile(const QJsonArray& buckets, qint64 count, double p) {
    const qint64 wanted = std::max<qint64>(1, qint64(p * double(count) + 0.5));
    qint64 seen = 0;
    for (qsizetype ms = 0; ms < buckets.size(); ++ms) {
        seen += buckets[ms].toInteger();
        if (seen >= wanted)
            return double(ms);
    }
    return double(buckets.size());
}

int throttleMessages = 0;
QtMessageHandler previousHandler = nullptr;

// Counts before it drops debug messages, so a throttling message of debug level is still counted
// though not printed. Other levels go on to the handler that was there before.
void countThrottling(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("Throttling navigation")))
        ++throttleMessages;
    if (type == QtDebugMsg)
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv) {
    // The second rule turns on the page's debug category, without which its debug messages would
    // not reach the counting handler.
    BenchSupport::prepareHeadlessBrowser("qt.webenginecontext.debug=false\ntandeo.page.debug=true");
    previousHandler = qInstallMessageHandler(countThrottling);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    const int rate = argc > 2 ? std::max(1, atoi(argv[2])) : 50;

    LocalPlatform platform;
    if (!BenchSupport::servePage(platform, "/steady.html", bridge_steady_benchPageHtml))
        return 1;

    QWebEngineProfile profile;
    ZQWebPage page(&profile);
    const QString host = platform.host();
    ZQWebViewJavascriptBridge bridge_steady_benchBridge(
        &page, [host](const QUrl& shown) { return shown.host() == host; });
    bridge_steady_benchBridge.registerHandler("steady",
                                              [](const QJsonValue& data, const ZQBridgeReply& reply) {
                                                  reply(QJsonObject{{"n", data["n"]}});
                                              });
    bool ready = false;
    // Once set, ready stays set, whatever titles follow.
    QObject::connect(&page, &QWebEnginePage::titleChanged,
                     [&](const QString& title) { ready |= title == "ready"; });
    page.load(QUrl(platform.baseUrl() + "/steady.html"));
    // Shown, as in the program's window: a hidden page runs its timers about once a second.
    page.setVisible(true);
    QElapsedTimer clock;
    clock.start();
    while (!ready && clock.elapsed() < 30000)
        runFor(10);
    if (!ready) {
        std::fprintf(stderr, "the page did not get the bridge\n");
        return 1;
    }
    runFor(2000); // let the renderer settle before the first figure

    const auto line = [&](const char* when, const QJsonObject& state) {
        const TreeMemory memory = treeMemory();
        std::printf("%-8s %6.0f s   made %7lld   answered %7lld   tree RSS %7.1f MB   tree PSS %7.1f MB   "
                    "own RSS %6.1f MB   %d processes\n",
                    when, clock.elapsed() / 1000.0, static_cast<long long>(state.value("made").toInteger()),
                    static_cast<long long>(state.value("answered").toInteger()), memory.rssKb / 1024.0,
                    memory.pssKb / 1024.0, memory.ownRssKb / 1024.0, memory.processes);
        std::fflush(stdout);
    };
    const auto state = [&] {
        return QJsonDocument::fromJson(bridge_steady_benchEvaluate(page, "steadyState()").toString().toUtf8())
            .object();
    };

    std::printf("%d calls per second for %d s\n", rate, seconds);
    // Restarted so that loading and settling don't count towards the run; the first figures are
    // taken before any call is made.
    clock.restart();
    line("start", state());
    bridge_steady_benchEvaluate(page, QStringLiteral("startSteady(%1)").arg(rate));
    for (int minute = 1; minute * 60 <= seconds; ++minute) {
        // Each wait runs to a mark on the clock, so the time spent reading /proc does not add up.
        // A run of 150 s prints at 60 and 120 s, and the wait after the loop covers the last 30.
        runFor(int(minute * 60000 - clock.elapsed()));
        line(QStringLiteral("min %1").arg(minute).toLatin1().constData(), state());
    }
    runFor(int(std::max<qint64>(0, seconds * 1000LL - clock.elapsed())));
    bridge_steady_benchEvaluate(page, "stopSteady()");
    // Whatever is still under way has this long to be answered.
    QElapsedTimer grace;
    grace.start();
    QJsonObject last = state();
    while (last.value("answered").toInteger() < last.value("made").toInteger() && grace.elapsed() < 10000) {
        runFor(50);
        last = state();
    }
    line("end", last);

    const qint64 made = last.value("made").toInteger();
    const qint64 answered = last.value("answered").toInteger();
    const QJsonArray buckets = last.value("buckets").toArray();
    std::printf("calls made %lld, answered %lld, lost %lld, wrong answers %lld\n",
                static_cast<long long>(made), static_cast<long long>(answered),
                static_cast<long long>(made - answered),
                static_cast<long long>(last.value("wrong").toInteger()));
    const double median = bridge_steady_benchPercentile(buckets, answered, 0.5);
    const double p99 = bridge_steady_benchPercentile(buckets, answered, 0.99);
    std::printf("round trip: median %.0f-%.0f ms, p99 %.0f-%.0f ms, max %.1f ms\n", median, median + 1, p99,
                p99 + 1, last.value("maxMs").toDouble());
    std::printf("navigation throttling messages from the page: %d\n", throttleMessages);
    // Exit code 2 means some calls had no answer by the end of the grace time, 1 that the setup
    // failed; wrong answers show only in the printed figures.
    return made == answered ? 0 : 2;
}
