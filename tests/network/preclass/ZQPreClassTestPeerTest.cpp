// The pre-class test's HTTP against a server we did not write: Python's
// standard http.server serves the speed-test files and the echo page, and
// logs the raw path of the upload with a hostile classroom id.
#include "PreClassTestSupport.h"
#include "RequestTestSupport.h"
#include "network/preclass/ZQInfoShowRequest.h"
#include "network/preclass/tasks/ZQPreClassTestBrandwidthTask.h"
#include "network/preclass/tasks/ZQPreClassTestIPTask.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// http.server on a free loopback port, serving a folder; the raw path of every
// request goes to its standard error, one line each.
const char* kServer = R"(
import http.server, os, sys
os.chdir(sys.argv[1])
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        sys.stderr.write("PATH " + self.path + "\n")
        sys.stderr.flush()
    def log_message(self, format, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

class PythonPeer : public PreClassFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, since the tests use its sender.
        PreClassFixture::SetUp();
        const QString python = QStandardPaths::findExecutable("python3");
        // A skip in SetUp prevents the test body but not TearDown, which therefore also runs when
        // no server was started.
        if (python.isEmpty())
            GTEST_SKIP() << "python3 is not installed";
        QDir root(folder.path());
        ASSERT_TRUE(root.mkpath("static") && root.mkpath("ittest"));
        // The second file is exactly twice as long as this one, so the reported speed tells which
        // of them was measured.
        write("static/data.bin", QByteArray(1310720, 'x'));
        write("ittest/bigfile.kux", QByteArray(2621440, 'y'));
        write("echo.html", PreClassServices::echoBody("192.0.2.10", "192.0.2.53"));
        // Python puts "-c" into sys.argv[0], so the folder arrives as sys.argv[1], where the
        // script looks for it.
        server.start(python, {"-c", kServer, folder.path()});
        ASSERT_TRUE(server.waitForStarted());
        // The script prints its port only after the socket is bound and listening. Once the line
        // is here, requests can be sent without a further wait.
        ASSERT_TRUE(server.waitForReadyRead(10000));
        base = QStringLiteral("http://127.0.0.1:%1").arg(server.readLine().trimmed().toInt());
    }
    void TearDown() override {
        // The script serves for ever and has no way to stop by itself. Waiting for its end makes
        // sure that the process is gone before its folder is removed.
        server.kill();
        server.waitForFinished();
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The paths logged so far.
    QStringList paths() {
        // Reading empties the process's buffer, so the bytes are gathered in a member and parsed
        // from the start on each call. Otherwise a path seen while waiting would be missing from
        // the next call.
        logged += server.readAllStandardError();
        QStringList found;
        for (const QString& line : QString::fromUtf8(logged).split('\n')) {
            if (line.startsWith("PATH "))
                found << line.mid(5);
        }
        return found;
    }

    QTemporaryDir folder;
    QProcess server;
    QString base;
    QByteArray logged;
};

TEST_F(PythonPeer, SpeedTestFilesAndTheEchoPage) {
    for (const bool firstMissing : {false, true}) {
        SCOPED_TRACE(firstMissing);
        ZQPreClassTestBrandwidthTask::Files files{QUrl(base + "/static/data.bin?"),
                                                  QUrl(base + "/ittest/bigfile.kux"), QUrl()};
        // With the first file missing, the server answers 404 and the task has to fall back on the
        // second one.
        if (firstMissing)
            files.first = QUrl(base + "/static/missing.bin?");
        ZQPreClassTestBrandwidthTask task(files, 10000, 5000, 20);
        TaskRun run;
        run.start(task);
        ASSERT_TRUE(run.waitForEnd());
        // 1310720 bytes give 1.00Mbps and the doubled 2621440 bytes give 2.00Mbps, so the second
        // value proves the fallback.
        EXPECT_EQ(task.resultInfoDict().value("speed"), firstMissing ? "2.00Mbps" : "1.00Mbps");
    }

    ZQPreClassTestIPTask ip(QUrl(base + "/echo.html"));
    TaskRun run;
    run.start(ip);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(ip.resultInfoDict(), (QVariantMap{{"ip", "192.0.2.10"}, {"dns", "192.0.2.53"}}));
}

TEST_F(PythonPeer, TheUploadPathKeepsAHostileIdInOneSegment) {
    // Points the upload at the Python server for the length of this test.
    TestSupport::ScopedSettings gateway({{"hosts/apiGateway", base}});
    bool done = false;
    QObject owner;
    // SimpleHTTPRequestHandler has no POST method and answers with an error. The callback
    // therefore takes any outcome: the path is logged all the same, and that is all the test
    // needs.
    env.sender.sendRequest(ZQInfoShowRequest::requestWithClassroomId("7/../../admin?drop=1#x", {{"a", 1}}),
                           &owner,
                           [&](const QVariant&, const std::optional<ZQRequestError>&) { done = true; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return done; }));
    // The log comes through a pipe of its own, apart from the HTTP answer, so it may still be on
    // its way when the request is done.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !paths().isEmpty(); }));
    EXPECT_EQ(paths(),
              QStringList{"/link/forward/classroom/api/v1/classroom/7%2F..%2F..%2Fadmin%3Fdrop%3D1%23x/"
                          "terminal/info"});
}

} // namespace
