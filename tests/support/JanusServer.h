#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// Media through Janus never touches the machine's interfaces: a test that
// moves media through it runs again inside a network namespace of its own
// (loopback up, a veth pair with two private addresses, both ends inside).
namespace TestNetworkNamespace {

// Whether this process is the copy that runs inside the test's namespace.
bool inside();
// Runs this test program again inside a new namespace on the one test, and
// gives its exit code; -1 with the reason when no namespace can be made.
int runInside(const QString& gtestFilter, QString* output);
// For a program that is not a test, such as a benchmark: runs it again, with
// its arguments, inside a new namespace for at most 30 minutes, prints what it
// printed and gives its exit code (1 for any failure); nothing in the copy
// that runs inside.
std::optional<int> runProgramInside(int argc, char** argv);

} // namespace TestNetworkNamespace

// Runs the test's body inside a network namespace of its own, or skips where
// none can be made.
#define RUN_IN_OWN_NAMESPACE(name)                                                                           \
    if (!TestNetworkNamespace::inside()) {                                                                   \
        QString output;                                                                                      \
        const int code = TestNetworkNamespace::runInside(name, &output);                                     \
        if (code < 0)                                                                                        \
            GTEST_SKIP() << "no network namespace can be made here: " << output.toStdString();               \
        EXPECT_EQ(code, 0) << output.toStdString();                                                          \
        return;                                                                                              \
    }

// A Janus server of the test's own: the VideoRoom plugin and the HTTP API on
// 127.0.0.1 at a free port, no admin API; stopped with the object.
class JanusServer {
public:
    JanusServer() = default;
    ~JanusServer();

    // Before start: Janus admits only requests that carry a token signed
    // with the secret (its token_auth_secret).
    void setTokenSecret(const QString& secret) { m_tokenSecret = secret; }
    // Empty when it answers; else why not.
    QString start();
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The API's address, "http://127.0.0.1:<port>/janus".
    QString url() const;
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_tokenSecret;
};
