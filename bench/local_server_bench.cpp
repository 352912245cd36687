// Requests per second and 99th-percentile latency of the local HTTPS server
// beside Debian's nginx: 200 cached files of 4 KiB, the same TLS identity,
// nginx with as many workers as the server has connection threads, both
// loaded by Debian's wrk over kept-alive connections, one after the other,
// in alternating order, several rounds. Each run also gives the processor
// time its server spent per request: the server's whole process (index,
// database and all) for ours, the workers for nginx.
//
// Without separate cores for wrk the figures measure the scheduler as much as
// the servers: the server's cores ("0-3") hold this program, its threads and
// nginx's workers; the client's ("4-7") hold wrk.
//   bench/local_server_bench [rounds] [seconds] [connections] [threads] [server cpus] [client cpus]
#include "BenchSupport.h"
#include "CacheTestSupport.h"
#include "NginxServer.h"
#include "TlsIdentity.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQMConfigModel.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "ui/ZQStringHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The count also bounds the counter in the wrk scripts, whose three-digit names limit it to 1000
// files.
constexpr int FileCount = 200;
constexpr int FileSize = 4096;

// The defaults describe a failed run: wrk() returns them untouched on a timeout, and ok turns true
// only when all figures were found.
struct Run {
    double requestsPerSecond = 0;
    double p99Ms = 0;
    qint64 requests = 0;
    bool ok = false;
};

// Processor time, in microseconds, of this process.
qint64 ownCpuMicroseconds() {
    rusage usage{};
    // Counts user and system time of all threads of this process, finished ones included. The wrk
    // child is not in it, but the benchmark's own small work is.
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// Processor time, in microseconds, of a process and its children that still run.
qint64 treeCpuMicroseconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QByteArray text = stat.readAll();
    // The command name may itself hold spaces or parentheses, so the search is for the last one;
    // the 2 skips it and the space behind it. Missing fields read as 0.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    // Ticks are coarse: at 100 a second each stands for 10,000 microseconds, which a run of
    // several seconds evens out.
    qint64 total = ticks * 1000000 / sysconf(_SC_CLK_TCK);
    // Lists the children started by the process's main thread, which for nginx's master are the
    // workers that do the serving. Where the kernel does not offer this file, only the process's
    // own time is counted.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                total += treeCpuMicroseconds(child.trimmed().toLongLong());
        }
    }
    return total;
}

// Takes a list such as "0-3,6", which sets processors 0, 1, 2, 3 and 6. A malformed or reversed
// range, or a number the set cannot hold, returns false before the affinity is touched.
bool pinTo(const QString& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString& part : cpus.split(',', Qt::SkipEmptyParts)) {
        const QStringList bounds = part.split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = bounds.value(0).toInt(&firstOk);
        const int last = bounds.size() > 1 ? bounds.value(1).toInt(&lastOk) : first;
        if (!firstOk || (bounds.size() > 1 && !lastOk) || first < 0 || last < first || last >= CPU_SETSIZE)
            return false;
        for (int cpu = first; cpu <= last; ++cpu)
            CPU_SET(cpu, &set);
    }
    // Process id 0 means the calling thread. Threads and processes created afterwards inherit the
    // mask, but threads that already exist keep theirs.
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// wrk picks the unit by magnitude: "850.00" with "us" becomes 0.85 and "1.20" with "s" becomes
// 1200, while "ms" passes through unchanged.
double milliseconds(const QString& value, const QString& unit) {
    const double number = value.toDouble();
    if (unit == "us")
        return number / 1000.0;
    if (unit == "s")
        return number * 1000.0;
    return number;
}

Run wrk(const QString& url, const QString& host, const QString& script, int threads, int connections,
        int seconds, const QString& cpus) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments{"-t",
                                QString::number(threads),
                                "-c",
                                QString::number(connections),
                                "-d",
                                QStringLiteral("%1s").arg(seconds),
                                "--latency",
                                "-H",
                                "Host: " + host,
                                "-s",
                                script,
                                url};
    // A child inherits this program's affinity, so when the server is pinned and no client
    // processors are given, wrk shares the server's cores. With a list, taskset replaces the
    // inherited mask.
    if (cpus.isEmpty())
        process.start("wrk", arguments);
    else
        process.start("taskset", QStringList{"-c", cpus, "wrk"} + arguments);
    Run run;
    // The 30 seconds beyond the test's length leave room for connecting and for the closing
    // report.
    if (!process.waitForFinished((seconds + 30) * 1000))
        return run;
    const QString output = QString::fromLocal8Bit(process.readAll());
    const QRegularExpressionMatch rate = QRegularExpression("Requests/sec:\\s+([0-9.]+)").match(output);
    // The leading space ties the match to the 99% row of the latency table, which wrk prints only
    // with --latency.
    const QRegularExpressionMatch p99 = QRegularExpression("\\s99%\\s+([0-9.]+)(us|ms|s)").match(output);
    const QRegularExpressionMatch count = QRegularExpression("(\\d+) requests in").match(output);
    const QRegularExpressionMatch errors =
        QRegularExpression("Non-2xx or 3xx responses: (\\d+)").match(output);
    // A single error response or socket error spoils the run, since quick refusals would otherwise
    // pass for high throughput.
    run.ok = rate.hasMatch() && p99.hasMatch() && count.hasMatch() && !errors.hasMatch() &&
             !output.contains("Socket errors");
    run.requests = count.captured(1).toLongLong();
    run.requestsPerSecond = rate.captured(1).toDouble();
    run.p99Ms = milliseconds(p99.captured(1), p99.captured(2));
    if (!run.ok)
        std::fprintf(stderr, "wrk said:\n%s\n", qPrintable(output));
    return run;
}

double local_server_benchMedian(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and the lower bound turns that into 1, here and
    // for the counts below.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const int connections = argc > 3 ? std::max(1, atoi(argv[3])) : 32;
    const QString serverCpus = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    const QString clientCpus = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
    // Before any thread is made, so that every one of them, and nginx, inherits it.
    if (!serverCpus.isEmpty() && !pinTo(serverCpus)) {
        std::fprintf(stderr, "cannot pin to the processors %s\n", qPrintable(serverCpus));
        return 1;
    }
    QCoreApplication app(argc, argv);
    ZQSettings settings;
    // Installed before the environment and the services are built; being declared earlier, it also
    // outlives them.
    ZQSharedObject<ZQSettings>::Installation installed(settings);

    QTemporaryDir folder;
    QString error;
    const QString frontEnd = "fe.tandeo.bench";
    // One certificate covers both host names, and its key and certificate files later go to nginx.
    // The passphrase must be the same as in the overrides below, or the server could not open the
    // PKCS#12 bundle.
    const auto identity = TestSupport::makeTlsIdentity(folder.filePath("tls"), {frontEnd, "ppt.tandeo.bench"},
                                                       "123456", &error);
    if (!identity) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    settings.setOverrides({{ZQSettings::LocalFrontEndHost, frontEnd},
                           {ZQSettings::LocalCoursewareHost, "ppt.tandeo.bench"},
                           {ZQSettings::LocalServerIdentity, identity->pkcs12},
                           {ZQSettings::LocalServerIdentityPassphrase, "123456"}});

    // The server's default: one connection thread per processor core.
    const int threads = argc > 4 ? std::max(1, atoi(argv[4])) : std::max(1, QThread::idealThreadCount());
    ZQTestEnvironment env;
    CacheTestServices cache(env.qos, ZQTimerSource::system(), &ZQWebDataHelper::systemClock, {threads, {}});
    cache.store.setupConfigModel(ZQMConfigModel());
    for (int i = 0; i < FileCount; ++i) {
        // The number is padded to three digits, 7 giving feStatic/f/007.bin, which has to agree
        // with the %03d in the wrk scripts.
        const QString subPath = QStringLiteral("feStatic/f/%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        const QString path = QDir(cache.files.dataPath()).filePath(subPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QByteArray(FileSize, char('a' + i % 26)));
        // The index key is the MD5 of the relative path, not of the content, so the path hashed
        // must be exactly the one stored beside it.
        cache.index.updateDataWithMd5Key(MD5::md5(subPath), subPath);
    }
    // The index entries are written by queued statements; waiting here keeps that work out of the
    // measured runs.
    cache.waitForStatements();
    cache.localServer.start();
    const quint16 port = cache.localServer.listeningPort();

    TestSupport::NginxServer nginx;
    TestSupport::NginxServer::Options options;
    // nginx serves the very files the local server has cached, so both read the same data from the
    // same folder.
    options.root = cache.files.dataPath();
    // nginx closes a kept-alive connection after this many requests. The high limit keeps repeated
    // TLS handshakes from weighing on its figures.
    options.serverDirectives = "keepalive_requests 100000;\n";
    options.certificate = identity->certificate;
    options.key = identity->key;
    options.workers = threads;
    if (!nginx.start(options, &error)) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(error));
        return 1;
    }

    // Each connection of wrk walks through the 200 files.
    const auto script = [&](const QString& name, const QString& prefix) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The counter runs from 1 to 200 and the name uses i - 1: the first request asks for 000,
        // the 200th for 199, and the next wraps to 000 again.
        file.write("local i = 0\n"
                   "request = function()\n"
                   "  i = i % " +
                   QByteArray::number(FileCount) +
                   " + 1\n"
                   "  return wrk.format(nil, string.format(\"" +
                   prefix.toLatin1() +
                   "/f/%03d.bin\", i - 1))\n"
                   "end\n");
        return path;
    };
    // The two prefixes lead to the same file: the local server is asked for /f/007.bin under the
    // front-end host name, nginx for /feStatic/f/007.bin below its root.
    const QString ours = script("ours.lua", "");
    const QString theirs = script("nginx.lua", "/feStatic");

    std::printf("local server (%d connection threads) beside nginx (%d workers): %d files of %d bytes, "
                "wrk -c %d, %d s per run; servers on processors %s, wrk on %s\n",
                threads, threads, FileCount, FileSize, connections, seconds,
                serverCpus.isEmpty() ? "any" : qPrintable(serverCpus),
                clientCpus.isEmpty() ? "any" : qPrintable(clientCpus));
    QList<double> ourRates, nginxRates, ourP99, nginxP99, ourCpu, nginxCpu;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Even rounds start with the local server and odd ones with nginx, so three rounds run
            // ours, nginx, nginx, ours, ours, nginx.
            const bool oursFirst = round % 2 == 0;
            const bool mine = (turn == 0) == oursFirst;
            // Both counters only grow, so the difference across the run is its cost, and start-up
            // or earlier rounds do not count.
            const qint64 cpuBefore = mine ? ownCpuMicroseconds() : treeCpuMicroseconds(nginx.processId());
            // wrk connects to the loopback address, so no name needs resolving; the Host header
            // carries the front-end name and port to the local server.
            const Run run =
                mine ? wrk(QStringLiteral("https://127.0.0.1:%1/").arg(port),
                           QStringLiteral("%1:%2").arg(frontEnd).arg(port), ours, threads, connections,
                           seconds, clientCpus)
                     : wrk(nginx.url("/").toString(), QStringLiteral("127.0.0.1:%1").arg(nginx.port()),
                           theirs, threads, connections, seconds, clientCpus);
            const qint64 cpu =
                (mine ? ownCpuMicroseconds() : treeCpuMicroseconds(nginx.processId())) - cpuBefore;
            if (!run.ok)
                return 1;
            // The lower bound avoids a division by zero when wrk reports no requests. 2,000,000
            // microseconds over 100,000 requests print as 20.0.
            const double cpuPerRequest = double(cpu) / double(std::max<qint64>(1, run.requests));
            std::printf(
                "  round %d %-12s %10.0f requests/s   p99 %7.2f ms   %6.1f us of processor a request\n",
                round + 1, mine ? "local server" : "nginx", run.requestsPerSecond, run.p99Ms, cpuPerRequest);
            (mine ? ourRates : nginxRates) << run.requestsPerSecond;
            (mine ? ourP99 : nginxP99) << run.p99Ms;
            (mine ? ourCpu : nginxCpu) << cpuPerRequest;
            // Completions of the index's writes wait for the main thread.
            QCoreApplication::processEvents();
        }
    }
    // Divides the two medians rather than averaging the ratio of each round; above 1 the local
    // server is the faster. No list is empty here, because there is at least one round and a
    // failed run has already returned.
    const double ratio = local_server_benchMedian(ourRates) / local_server_benchMedian(nginxRates);
    std::printf(
        "median: local server %.0f requests/s (p99 %.2f ms, %.1f us a request), nginx %.0f requests/s "
        "(p99 %.2f ms, %.1f us a request): %.2f x nginx\n",
        local_server_benchMedian(ourRates), local_server_benchMedian(ourP99),
        local_server_benchMedian(ourCpu), local_server_benchMedian(nginxRates),
        local_server_benchMedian(nginxP99), local_server_benchMedian(nginxCpu), ratio);
    return 0;
}
