/*
 * Starts a private Janus for tests and runs the test program again in a network namespace where
 * that server's media can flow. The second run is marked by an environment variable, which
 * inside() reads, so the copy does the real work instead of starting a further copy. A negative
 * result means that no namespace could be made, while a positive one is a failure of the copy. The
 * server writes its configuration into a temporary folder, starts the process and polls its HTTP
 * address until it answers; its port, once chosen, lasts as long as the object.
 */
#include "JanusServer.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <cstdio>

namespace {

constexpr char kNamespaceVariable[] = "TANDEO_TEST_NETNS";
const QString kJanusLibraries = QStringLiteral("/usr/lib/x86_64-linux-gnu/janus");

} // namespace

namespace TestNetworkNamespace {

bool inside() {
    return qgetenv(kNamespaceVariable) == "1";
}

namespace {

// Runs this program again inside a new namespace with the arguments given,
// for at most the time given.
int runAgainInside(const QStringList& arguments, int timeoutMs, QString* output) {
    if (QStandardPaths::findExecutable("unshare").isEmpty() ||
        QStandardPaths::findExecutable("ip").isEmpty()) {
        *output = QStringLiteral("unshare and ip are needed for a network namespace");
        return -1;
    }
    // sh takes the program's path as $0 and the arguments as $@, so exec turns the shell into this
    // program and its exit code comes back unchanged. Exit 77 is kept for a network that could not
    // be set up.
    const QString script =
        QStringLiteral("ip link set lo up && ip link add zqa type veth peer name zqb && "
                       "ip addr add 10.203.0.1/24 dev zqa && ip addr add 10.203.0.2/24 dev zqb && "
                       "ip link set zqa up && ip link set zqb up || exit 77; exec \"$0\" \"$@\"");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kNamespaceVariable, "1");
    child.setProcessEnvironment(environment);
    // The search for "Operation not permitted" below needs the error channel in the same text.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("unshare",
                QStringList{"-n", "sh", "-c", script, QCoreApplication::applicationFilePath()} + arguments);
    if (!child.waitForStarted()) {
        *output = QStringLiteral("unshare did not start");
        return -1;
    }
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished) {
        child.kill();
        // Waits for the killed process to end, so that the output read next is complete.
        child.waitForFinished();
    }
    *output = QString::fromUtf8(child.readAll());
    if (!finished) {
        *output += QStringLiteral("\nthe test did not finish inside its namespace");
        return 1;
    }
    if (child.exitStatus() != QProcess::NormalExit) {
        *output += QStringLiteral("\nthe test crashed inside its namespace");
        return 1;
    }
    // Only a failed run is searched for the message: a copy that exits with 0 and happens to print
    // it still counts as passed.
    if (child.exitCode() == 77 ||
        (child.exitCode() != 0 && output->contains(QLatin1String("Operation not permitted"))))
        return -1;
    return child.exitCode();
}

} // namespace

int runInside(const QString& gtestFilter, QString* output) {
    return runAgainInside({"--gtest_filter=" + gtestFilter, "--gtest_also_run_disabled_tests"}, 120000,
                          output);
}

std::optional<int> runProgramInside(int argc, char** argv) {
    // Checked before the application object is made, since the copy goes on to make its own and Qt
    // allows one at a time.
    if (inside())
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QString output;
    // mid(1) drops the program's name, which runAgainInside puts in itself.
    const int code = runAgainInside(QCoreApplication::arguments().mid(1), 30 * 60 * 1000, &output);
    std::fputs(qPrintable(output), stdout);
    if (code < 0)
        std::fprintf(stderr, "no network namespace can be made here\n");
    return code == 0 ? 0 : 1;
}

} // namespace TestNetworkNamespace

JanusServer::~JanusServer() {
    // Ends Janus while the members still exist; the folder it runs from is removed after that.
    stop();
}

QString JanusServer::start() {
    if (QStandardPaths::findExecutable("janus").isEmpty())
        return QStringLiteral("janus is needed");
    // Started again, it keeps its address, as a server that comes back does.
    if (m_port == 0) {
        // Listening without a port lets the system pick a free one. The probe closes at the end of
        // this block, which leaves the port for Janus to bind.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return QStringLiteral("no free port");
        m_port = probe.serverPort();
    }
    const QString dir = m_dir.path();
    QDir(dir).mkpath("plugins");
    QDir(dir).mkpath("transports");
    QDir(dir).mkpath("none");
    // On a later start the links are already there; link then returns false and the old ones
    // serve.
    QFile::link(kJanusLibraries + "/plugins/libjanus_videoroom.so", dir + "/plugins/libjanus_videoroom.so");
    QFile::link(kJanusLibraries + "/transports/libjanus_http.so", dir + "/transports/libjanus_http.so");
    for (const QString& name : {QStringLiteral("janus.jcfg"), QStringLiteral("janus.transport.http.jcfg"),
                                QStringLiteral("janus.plugin.videoroom.jcfg")}) {
        QFile in(TestSupport::fixturePath("janus/" + name));
        QFile out(dir + "/" + name);
        // Written anew at each start, so a secret set between two starts takes effect.
        out.remove();
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the configuration");
        const QByteArray tokens = m_tokenSecret.isEmpty() ? QByteArray()
                                                          : "token_auth = true\n\ttoken_auth_secret = \"" +
                                                                m_tokenSecret.toUtf8() + '"';
        QByteArray text = in.readAll();
        text.replace("@DIR@", dir.toUtf8())
            .replace("@PORT@", QByteArray::number(m_port))
            .replace("@TOKEN@", tokens);
        out.write(text);
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QString output;
    // On a busy machine a start now and then does not come up: one more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Ends a server left from an earlier start or attempt, as a QProcess that is running
        // cannot be started again.
        stop();
        m_process.start("janus", {"-C", dir + "/janus.jcfg", "-F", dir});
        if (!m_process.waitForStarted())
            return QStringLiteral("janus did not start");
        QNetworkAccessManager network;
        bool answers = false;
        TestSupport::waitFor(
            [&] {
                // A process that has died ends the wait at once, with answers still false; that is
                // why answers, not the result of the wait, decides below.
                if (!isRunning())
                    return true;
                QNetworkRequest request(QUrl(url() + "/info"));
                // Without a limit, a server that accepts the connection but stays silent would
                // hold the inner loop for good.
                request.setTransferTimeout(2000);
                QNetworkReply* reply = network.get(request);
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
                answers = reply->error() == QNetworkReply::NoError;
                reply->deleteLater();
                return answers;
            },
            15000);
        if (answers)
            return {};
        output += log();
    }
    return QStringLiteral("janus does not answer: ") + output;
}

void JanusServer::stop() {
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished();
}

QString JanusServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/janus").arg(m_port);
}

QString JanusServer::log() const {
    // Reading empties the buffer, so each call gives only what was printed since the last one;
    // readAll is not const, hence the cast.
    return QString::fromUtf8(const_cast<QProcess&>(m_process).readAll());
}
