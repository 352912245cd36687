// From process start to the start page's load, and the memory of the whole
// process tree (browser processes included) 10 s after the load: TandeoMac
// against the local platform beside a bare QWebEngineView program showing the
// same page, in turns (each round the other program first).
//
//   startup_bench [rounds] [seconds before the memory is read, 10 by default]
//
// The start page tells the local platform when its load event fires; the time
// is taken from just before the process is started to that request.

#include "LocalPlatform.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using BenchSupport::spinUntil;

void wait(int ms) {
    spinUntil([] { return false; }, ms);
}

// The process and all its descendants, from /proc.
QList<qint64> processTree(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the name in parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QList<qint64> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree[i]);
    return tree;
}

// Kilobytes of one figure ("Rss:", "Pss:") of /proc/PID/smaps_rollup, summed over the tree.
qint64 treeMemoryKb(qint64 root, const QByteArray& field) {
    qint64 total = 0;
    for (qint64 pid : processTree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith(field))
                total += line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return total;
}

struct Sample {
    double startMs = -1;
    qint64 rssKb = 0;
    qint64 pssKb = 0;
};

Sample startup_benchMeasure(LocalPlatform& platform, const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment, int settleMs) {
    platform.clearRequests();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Sample sample;
    if (!process.waitForStarted())
        return sample;
    if (spinUntil([&] { return !platform.requestsTo("/pages/beacon").isEmpty(); }, 60000))
        sample.startMs = clock.nsecsElapsed() / 1e6;
    wait(settleMs);
    sample.rssKb = treeMemoryKb(process.processId(), "Rss:");
    sample.pssKb = treeMemoryKb(process.processId(), "Pss:");
    const QList<qint64> tree = processTree(process.processId());
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    // The next start is measured on a settled machine: the browser processes
    // of this one have gone and their memory has been given back.
    spinUntil(
        [&] {
            return std::none_of(tree.cbegin(), tree.cend(), [](qint64 pid) {
                return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
            });
        },
        10000);
    wait(500);
    return sample;
}

double startup_benchMedian(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int settleMs = argc > 2 ? std::atoi(argv[2]) * 1000 : 10000;
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString tandeo = QDir(binDir).filePath("../app/TandeoMac");
    const QString bare = QDir(binDir).filePath("bare_browser");

    LocalPlatform platform;
    if (!platform.start())
        return 1;
    platform.route("GET", "/pages/beacon", [](const PlatformRequest&) {
        PlatformResponse response;
        response.contentType = "image/gif";
        return response;
    });
    const QString startPage = platform.pageUrl("bench-start.html");

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert("QT_QPA_PLATFORM", "offscreen");
    base.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update --disable-sync");
    if (::getuid() == 0)
        base.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QList<double> tandeoMs, bareMs, tandeoRss, bareRss, tandeoPss, barePss;
    for (int round = 0; round < rounds; ++round) {
        // A fresh home each run: no browser data, settings or database carried over.
        QTemporaryDir home;
        QFile settings(QDir(home.path()).filePath("settings.ini"));
        if (!settings.open(QIODevice::WriteOnly))
            return 1;
        QTextStream out(&settings);
        QString group;
        QVariantMap values = platform.settingsOverrides();
        values.insert("pages/start", startPage);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QString section = it.key().section('/', 0, 0);
            if (section != group)
                out << '[' << (group = section) << "]\n";
            out << it.key().section('/', 1) << '=' << it.value().toString() << '\n';
        }
        out.flush();
        settings.close();

        QProcessEnvironment environment = base;
        environment.insert("HOME", home.path());
        environment.insert("TANDEO_SETTINGS", settings.fileName());

        // Which program starts first alternates, so that neither always
        // follows the other.
        Sample ours, plain;
        if (round % 2 == 0) {
            ours = startup_benchMeasure(platform, tandeo, {}, environment, settleMs);
            plain = startup_benchMeasure(platform, bare, {startPage}, environment, settleMs);
        } else {
            plain = startup_benchMeasure(platform, bare, {startPage}, environment, settleMs);
            ours = startup_benchMeasure(platform, tandeo, {}, environment, settleMs);
        }
        if (ours.startMs < 0 || plain.startMs < 0) {
            std::printf("round %d: a page did not load\n", round + 1);
            return 1;
        }
        std::printf(
            "round %d: TandeoMac %.0f ms, %lld MB RSS, %lld MB PSS; bare %.0f ms, %lld MB RSS, %lld MB PSS\n",
            round + 1, ours.startMs, ours.rssKb / 1024, ours.pssKb / 1024, plain.startMs, plain.rssKb / 1024,
            plain.pssKb / 1024);
        std::fflush(stdout);
        tandeoMs << ours.startMs;
        bareMs << plain.startMs;
        tandeoRss << ours.rssKb / 1024.0;
        bareRss << plain.rssKb / 1024.0;
        tandeoPss << ours.pssKb / 1024.0;
        barePss << plain.pssKb / 1024.0;
    }
    std::printf("median start to load: TandeoMac %.0f ms, bare %.0f ms, ratio %.2f\n",
                startup_benchMedian(tandeoMs), startup_benchMedian(bareMs),
                startup_benchMedian(tandeoMs) / startup_benchMedian(bareMs));
    std::printf(
        "median process-tree memory 10 s after load: TandeoMac %.0f MB RSS / %.0f MB PSS, bare %.0f MB RSS "
        "/ %.0f MB PSS, difference %.0f MB RSS / %.0f MB PSS\n",
        startup_benchMedian(tandeoRss), startup_benchMedian(tandeoPss), startup_benchMedian(bareRss),
        startup_benchMedian(barePss), startup_benchMedian(tandeoRss) - startup_benchMedian(bareRss),
        startup_benchMedian(tandeoPss) - startup_benchMedian(barePss));
    return 0;
}
