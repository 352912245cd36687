// The Janus client's session against a stand-in on Python's HTTP server that
// holds its answers back as the test needs.
#include "ZQJanusClient.h"
#include "TestSupport.h"

#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Opens a session, acknowledges every plugin message at once and keeps its
// answer back; once the session is ended it sends those answers through the
// event poll and leaves the end itself unanswered.
const char kHoldingServer[] = R"(
import json, queue, sys, threading, http.server
events = queue.Queue()
held = []
class Handler(http.server.BaseHTTPRequestHandler):
    def reply(self, answer):
        body = json.dumps(answer).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_POST(self):
        request = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        kind, transaction = request.get("janus"), request.get("transaction")
        if kind == "create":
            self.reply({"janus": "success", "transaction": transaction, "data": {"id": 31}})
        elif kind == "message":
            held.append(transaction)
            self.reply({"janus": "ack", "transaction": transaction})
        elif kind == "destroy":
            for t in held:
                events.put({"janus": "event", "sender": 5, "transaction": t,
                            "plugindata": {"plugin": "janus.plugin.videoroom", "data": {"videoroom": "attached"}}})
            print("ended", flush=True)
            threading.Event().wait(60)
        else:
            self.reply({"janus": "ack", "transaction": transaction})
    def do_GET(self):
        try:
            self.reply([events.get(timeout=30)])
        except queue.Empty:
            self.reply([{"janus": "keepalive"}])
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
server.daemon_threads = True
print("ready", flush=True)
server.serve_forever()
)";

// Whoever sent a request may be gone once the session is closed: the answers
// that come after are not handed to it.
TEST(JanusClient, AnswersThatComeAfterTheCloseReachNoOne) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start("python3", {"-c", kHoldingServer, QString::number(port)});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    server.readAll();

    QPointer<ZQJanusClient> client =
        new ZQJanusClient(QUrl(QStringLiteral("http://127.0.0.1:%1/janus").arg(port)), QString());
    client->open();
    ASSERT_TRUE(TestSupport::waitFor([&] { return client->isReady(); }));
    int answered = 0;
    client->send(5, {{"janus", "message"}, {"body", QJsonObject{{"request", "join"}}}},
                 [&](const QJsonObject&) { ++answered; });
    client->close();
    ASSERT_TRUE(TestSupport::waitFor([&] { return server.readAll().contains("ended"); }));
    // The client ends itself once the server has had its time to confirm.
    ASSERT_TRUE(TestSupport::waitFor([&] { return client.isNull(); }));
    EXPECT_EQ(answered, 0);
    server.kill();
    server.waitForFinished();
}

} // namespace
