// Page-to-native calls with replies through the real browser: our page bridge
// beside Qt's QWebChannel making the same call on the same page in the same
// run. The page times every call from the moment it is made to the moment its
// reply function runs.
//
//   bridge_roundtrip_bench [calls] [rounds] [window]
//
// Three shapes per transport and round: one call at a time, made from the
// reply function of the one before; one at a time, each made from a task of
// its own (as calls made on page events are); and a pipeline that keeps
// `window` calls under way.
// Rounds alternate between the transports; the figures are over all rounds.

#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include "BenchSupport.h"
#include "LocalPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Both transports call the same thing: give back what was sent.
class Echo : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QJsonObject echo(const QJsonObject& data) const { return data; }
};

const char* const PageHtml = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>idle</title>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script></head>
<body><script>
var bridge = null, channelEcho = null;
function ready() {
    if (bridge && channelEcho) { document.title = 'ready'; }
}
new QWebChannel(qt.webChannelTransport, function (channel) { channelEcho = channel.objects.echo; ready(); });
window.WVJBCallbacks = [function (b) { bridge = b; ready(); }];
var frame = document.createElement('iframe');
frame.style.display = 'none';
frame.src = 'https://__bridge_loaded__';
document.documentElement.appendChild(frame);

function call(kind, n, done) {
    var data = { n: n, text: 'a lesson event with a few fields', list: [1, 2, 3] };
    if (kind === 'bridge') {
        bridge.callHandler('echo', data, function (answer) { done(answer); });
    } else {
        channelEcho.echo(data, function (answer) { done(answer); });
    }
}

// A task of its own for the next call, without the clamping of nested timers.
var hop = new MessageChannel(), hopQueue = [];
hop.port1.onmessage = function () { hopQueue.shift()(); };
function inNewTask(f) { hopQueue.push(f); hop.port2.postMessage(0); }

// Makes `count` calls with at most `window` under way, each next call from the
// reply function of one before or, with `detached`, from a task of its own;
// stores each round trip in ms and the whole time, then sets the title to the
// run's name.
window.run = function (name, kind, count, window_, detached) {
    var times = new Array(count), started = 0, finished = 0, t0 = performance.now();
    document.title = 'running';
    function start() {
        var n = started++, t = performance.now();
        call(kind, n, function (answer) {
            if (answer.n !== n) { throw new Error('wrong answer'); }
            times[n] = performance.now() - t;
            finished++;
            if (started < count) { if (detached) { inNewTask(start); } else { start(); } }
            if (finished === count) {
                window.lastRun = { times: times, total: performance.now() - t0 };
                document.title = name;
            }
        });
    }
    for (var i = 0; i < Math.min(window_, count); i++) { start(); }
};
</script></body></html>)";

bool waitForTitle(QWebEnginePage& page, const QString& title, int timeoutMs = 600000) {
    if (page.title() == title)
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&page, &QWebEnginePage::titleChanged, &loop, [&](const QString& now) {
        if (now == title)
            loop.quit();
    });
    deadline.start(timeoutMs);
    loop.exec();
    return page.title() == title;
}

QVariant evaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return result;
}

struct Figures {
    QList<double> times; // ms
    double totalMs = 0;
    qsizetype calls = 0;
};

void add(Figures& figures, const QJsonObject& run) {
    for (const QJsonValue& value : run.value("times").toArray())
        figures.times.append(value.toDouble());
    figures.totalMs += run.value("total").toDouble();
    figures.calls += run.value("times").toArray().size();
}

double percentile(QList<double> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype index = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[index];
}

double mean(const QList<double>& values) {
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

// The page's clock counts in steps of 0.1 ms; the mean shows what the steps hide.
void report(const char* name, const Figures& f) {
    std::printf("%-38s %8.0f calls/s   median %6.2f ms   p99 %6.2f ms   mean %6.3f ms   (%lld calls)\n", name,
                f.calls / (f.totalMs / 1000.0), percentile(f.times, 0.5), percentile(f.times, 0.99),
                mean(f.times), static_cast<long long>(f.calls));
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::prepareHeadlessBrowser("qt.webenginecontext.debug=false");
    QApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int window = argc > 3 ? std::max(1, atoi(argv[3])) : 32;

    LocalPlatform platform;
    if (!BenchSupport::servePage(platform, "/bench.html", PageHtml))
        return 1;

    QWebEngineProfile profile;
    ZQWebPage page(&profile);
    const QString host = platform.host();
    ZQWebViewJavascriptBridge bridge(&page, [host](const QUrl& shown) { return shown.host() == host; });
    bridge.registerHandler("echo", [](const QJsonValue& data, const ZQBridgeReply& reply) { reply(data); });
    Echo echo;
    QWebChannel channel;
    channel.registerObject("echo", &echo);
    page.setWebChannel(&channel);

    page.load(QUrl(platform.baseUrl() + "/bench.html"));
    // Shown, as in the program's window: a hidden page runs its timers about once a second.
    page.setVisible(true);
    if (!waitForTitle(page, "ready", 30000)) {
        std::fprintf(stderr, "the bench page did not get both transports\n");
        return 1;
    }

    struct Shape {
        const char* kind;
        const char* label;
        int window;
        bool detached;
        Figures figures;
    };
    QList<Shape> shapes{{"bridge", "bridge, one at a time", 1, false, {}},
                        {"channel", "QWebChannel, one at a time", 1, false, {}},
                        {"bridge", "bridge, each from a new task", 1, true, {}},
                        {"channel", "QWebChannel, each from a new task", 1, true, {}},
                        {"bridge", "bridge, pipelined", window, false, {}},
                        {"channel", "QWebChannel, pipelined", window, false, {}}};
    // Each run ends by naming the page after itself; the names never repeat.
    int runs = 0;
    const auto run = [&](const Shape& shape, int count) {
        const QString name = QStringLiteral("run%1").arg(++runs);
        evaluate(page, QStringLiteral("run('%1', '%2', %3, %4, %5)")
                           .arg(name, shape.kind)
                           .arg(count)
                           .arg(shape.window)
                           .arg(shape.detached ? "true" : "false"));
        if (!waitForTitle(page, name)) {
            std::fprintf(stderr, "%s did not finish\n", shape.label);
            std::exit(1);
        }
        return QJsonDocument::fromJson(evaluate(page, "JSON.stringify(window.lastRun)").toString().toUtf8())
            .object();
    };
    // Warm both paths up before anything is counted.
    for (const Shape& shape : shapes)
        run(shape, 500);
    for (int round = 0; round < rounds; ++round)
        for (Shape& shape : shapes)
            add(shape.figures, run(shape, calls));

    std::printf("%d calls per shape and round, %d rounds, pipeline window %d\n", calls, rounds, window);
    for (const Shape& shape : shapes)
        report(shape.label, shape.figures);
    std::printf("bridge / QWebChannel:\n");
    for (int i = 0; i < shapes.size(); i += 2) {
        const Figures& ours = shapes[i].figures;
        const Figures& theirs = shapes[i + 1].figures;
        const QByteArray label = QByteArray(shapes[i].label).mid(QByteArray("bridge, ").size());
        std::printf("  %-36s %8.2f x calls/s   median %5.2f x     p99 %5.2f x     mean %5.2f x\n",
                    label.constData(), (ours.calls / ours.totalMs) / (theirs.calls / theirs.totalMs),
                    percentile(ours.times, 0.5) / percentile(theirs.times, 0.5),
                    percentile(ours.times, 0.99) / percentile(theirs.times, 0.99),
                    mean(ours.times) / mean(theirs.times));
    }
    return 0;
}

#include "bridge_roundtrip_bench.moc"
