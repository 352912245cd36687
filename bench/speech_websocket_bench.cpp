// Throughput of speech WebSocket messages (10 KiB of PCM, 1 KiB of JSON), with
// and without per-message deflate, through our client against the node-ws echo
// server, beside node-ws's own client doing the same in the same run, and raw
// zlib deflate of the same data as the ceiling.
//   bench/speech_websocket_bench   (needs node with the ws package)
#include "platform/threading/ZQMainThread.h"
#include "speech/websocket/ZQCloudWebSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <zlib.h>

namespace {

// Number of messages ourClient has in flight per iteration: at 10 KiB each, one iteration sends
// 1,024,000 bytes before it waits for the echoes.
constexpr int kBatch = 100;
// The node scripts live in the source tree above the build folder.
QString fixtures() {
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (dir.exists("tests/fixtures/ws/server.js"))
            return dir.filePath("tests/fixtures/ws");
    } while (dir.cdUp());
    // Reached when cdUp() fails at the root without server.js having been found; callers then get
    // a null string.
    return {};
}

// The generator's seed is fixed, so each call returns identical bytes and the clients and raw zlib
// work on the same data. A sample is a 220 Hz sine at 16 kHz plus noise from -128 to 127, at most
// 6128 in magnitude, so it fits a qint16. For i = 0 the sine is 0 and the noise's top byte is 211,
// giving 83.
QByteArray pcmPayload() {
    QByteArray pcm(10 * 1024, '\0');
    quint32 noise = 12345;
    for (int i = 0; i < pcm.size() / 2; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double sample = 6000 * std::sin(i * 2 * M_PI * 220 / 16000) + int(noise >> 24) - 128;
        const qint16 value = qint16(sample);
        // Low byte first, whatever the host's byte order.
        pcm[2 * i] = char(value & 0xff);
        pcm[2 * i + 1] = char((value >> 8) & 0xff);
    }
    return pcm;
}

QByteArray jsonPayload() {
    QByteArray json = R"({"code":"10000","message":"success","data":{"overall":87,"fluency":90,"words":[)";
    // Stops at the first entry that reaches 1000 bytes: the 79-byte head, ten entries of 25 bytes
    // and 26 of 26 bytes make 1005.
    for (int i = 0; json.size() < 1000; ++i)
        json += "{\"word\":\"w" + QByteArray::number(i) + "\",\"score\":" + QByteArray::number(60 + i % 40) +
                "},";
    // Drops the comma after the last entry. Closing the brackets then gives 1007 bytes, and 17
    // spaces, which JSON allows after the value, fill it up to 1024.
    json.chop(1);
    json += "]}}";
    return json.leftJustified(1024, ' ', true);
}

bool spin(const std::function<bool()>& done, int timeoutMs = 30000) {
    QEventLoop loop;
    QTimer deadline;
    deadline.start(timeoutMs);
    while (!done()) {
        if (!deadline.isActive())
            return false;
        // Sleeps until an event arrives instead of polling, so done() is looked at again only
        // after events were handled. Whatever makes it true must come through this thread's event
        // loop.
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The node-ws echo server, one for the whole run.
class EchoServer {
public:
    EchoServer() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", "/usr/share/nodejs");
        m_process.setProcessEnvironment(environment);
        // The server's stderr goes to the bench's own, which keeps stdout free for the JSON line
        // carrying the port.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("node", {fixtures() + "/server.js"});
        // Blocks until the server has reported its port, so url() is usable once the constructor
        // returns. Without output in ten seconds, or without a "port" in the line, the port stays
        // 0.
        if (m_process.waitForReadyRead(10000))
            m_port = quint16(QJsonDocument::fromJson(m_process.readLine()).object().value("port").toInt());
    }
    ~EchoServer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        // Collects the process after a kill; returns at once if it had already exited.
        m_process.waitForFinished(2000);
    }
    QString url(bool deflate) const {
        return QStringLiteral("ws://127.0.0.1:%1/echo%2").arg(m_port).arg(deflate ? "?deflate=1" : "");
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

EchoServer& server() {
    // Started on first use, so a run filtered to the zlib cases never launches node. The first
    // call needs the QCoreApplication, since fixtures() asks for its directory.
    static EchoServer instance;
    return instance;
}

struct Counter : ZQCloudWebSocketDelegate {
    bool opened = false;
    bool ended = false;
    qint64 received = 0;
    void webSocketDidOpen(ZQCloudWebSocket&) override { opened = true; }
    // Failure and closing set the same flag, so a wait for an opening or an echo also ends when
    // the connection is gone.
    void webSocketDidFailWithError(ZQCloudWebSocket&, const ZQCloudWebSocketError&) override { ended = true; }
    void webSocketDidReceiveMessage(ZQCloudWebSocket&, const ZQCloudWebSocketMessage&) override {
        ++received;
    }
    void webSocketDidCloseWithCode(ZQCloudWebSocket&, qint64, const QString&, bool) override { ended = true; }
};

void ourClient(benchmark::State& state, bool pcm, bool deflate) {
    const QByteArray payload = pcm ? pcmPayload() : jsonPayload();
    const ZQCloudWebSocketMessage message =
        pcm ? ZQCloudWebSocketMessage(payload) : ZQCloudWebSocketMessage(QString::fromUtf8(payload));
    auto counter = std::make_shared<Counter>();
    ZQCloudWebSocketRequest request;
    request.url = QUrl(server().url(deflate));
    request.timeoutInterval = 10;
    ZQCloudWebSocket socket(request);
    socket.setDelegate(counter);
    socket.open();
    // The wait ends on either flag, hence the second look at opened.
    if (!spin([&] { return counter->opened || counter->ended; }) || !counter->opened) {
        state.SkipWithError("cannot connect to the node-ws echo server");
        return;
    }
    // A running total, because received is never reset: the third iteration waits for 300 echoes.
    qint64 expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            socket.send(message);
        expected += kBatch;
        if (!spin([&] { return counter->received == expected || counter->ended; }) || counter->ended) {
            state.SkipWithError("connection lost");
            return;
        }
    }
    // Counts the uncompressed payload once per message, though each one travels to the server and
    // back.
    state.SetBytesProcessed(state.iterations() * kBatch * payload.size());
    state.counters["msgs"] =
        benchmark::Counter(double(state.iterations() * kBatch), benchmark::Counter::kIsRate);
    socket.close();
    // Lets the closing callback arrive while the socket and the counter, both locals, still exist.
    spin([&] { return counter->ended; }, 2000);
}

void nodeClient(benchmark::State& state, bool pcm, bool deflate) {
    const QByteArray payload = pcm ? pcmPayload() : jsonPayload();
    QTemporaryDir dir;
    QFile file(dir.filePath("payload"));
    if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size()) {
        state.SkipWithError("cannot write the payload");
        return;
    }
    // Flushes the payload to disk before the node process reads it.
    file.close();
    // Messages per iteration, fewer where each costs more: 600 deflated PCM messages are 6,144,000
    // bytes.
    const int count = deflate ? (pcm ? 600 : 2000) : (pcm ? 3000 : 20000);
    for (auto _ : state) {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", "/usr/share/nodejs");
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start("node",
                     {fixtures() + "/bench-client.js", server().url(deflate), file.fileName(),
                      pcm ? "binary" : "text", QString::number(count), deflate ? "deflate" : "plain"});
        if (!client.waitForFinished(120000) || client.exitCode() != 0) {
            state.SkipWithError("node-ws client failed");
            return;
        }
        const double ns =
            QJsonDocument::fromJson(client.readAllStandardOutput()).object().value("ns").toDouble();
        // The client's own measurement counts, not the time around the process: 2,000,000,000 ns
        // is recorded as 2 s.
        state.SetIterationTime(ns / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * count * payload.size());
    state.counters["msgs"] =
        benchmark::Counter(double(state.iterations() * count), benchmark::Counter::kIsRate);
}

// The same deflate settings as the socket's: raw, default level, memory level 8,
// fixed Huffman codes, sync flush, one stream across messages.
void zlibDeflate(benchmark::State& state, bool pcm) {
    const QByteArray payload = pcm ? pcmPayload() : jsonPayload();
    z_stream stream{};
    // Negative window bits select raw deflate, here with a 32 KiB window. The stream is not reset
    // between iterations, so from the second one on the previous copy of the payload, 10,240 bytes
    // back at most, is within reach of matches; the ratio is that of a repeated message.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FIXED);
    // deflateBound() is meant for a single finishing call; the 64 spare bytes leave room for the
    // sync flush's marker.
    QByteArray out(int(deflateBound(&stream, uLong(payload.size()))) + 64, '\0');
    qint64 produced = 0;
    for (auto _ : state) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.constData()));
        stream.avail_in = uInt(payload.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_SYNC_FLUSH);
        produced += out.size() - stream.avail_out;
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&stream);
    state.SetBytesProcessed(state.iterations() * payload.size());
    // Compressed size over input size, so 0.25 means a quarter and lower is better.
    state.counters["ratio"] = double(produced) / double(state.iterations() * payload.size());
}

} // namespace

// The two flags are pcm, then deflate. Real time is used because the thread sleeps while the
// server echoes, which CPU time would leave out.
BENCHMARK_CAPTURE(ourClient, pcm10k_plain, true, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(ourClient, pcm10k_deflate, true, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(ourClient, json1k_plain, false, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(ourClient, json1k_deflate, false, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
// UseManualTime makes the harness take the value from SetIterationTime; three iterations mean
// three node processes.
BENCHMARK_CAPTURE(nodeClient, pcm10k_plain, true, false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nodeClient, pcm10k_deflate, true, true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nodeClient, json1k_plain, false, false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nodeClient, json1k_deflate, false, true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zlibDeflate, pcm10k, true);
BENCHMARK_CAPTURE(zlibDeflate, json1k, false);

int main(int argc, char** argv) {
    // Must exist before any benchmark runs: the event loops and the script lookup depend on it.
    QCoreApplication app(argc, argv);
    // Removes the flags it knows from argv, so what is left over is reported as unrecognized and
    // ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
