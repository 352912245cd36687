/*
 * Runs the flatc command-line tool to turn FlatBuffers bytes into JSON and back. Both directions
 * write their input into a temporary directory, run the tool on it with the same schema, and read
 * the file that flatc names after the input with a new extension. The directory goes when the
 * function returns, and a failure comes back as an empty result.
 */
#include "FlatcPeer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace FlatcPeer {
namespace {

QString schemaPath() {
    return QStringLiteral(TANDEO_SOURCE_DIR "/tests/speech/packages/speech_packages.fbs");
}

// A tool that does not finish within 20 seconds is recorded as a test failure. A non-zero exit is
// only returned, so decode() can treat it as a rejected buffer while build() records a failure of
// its own.
bool runFlatc(const QStringList& arguments) {
    QProcess flatc;
    flatc.start("flatc", arguments);
    if (!flatc.waitForFinished(20000)) {
        ADD_FAILURE() << "flatc did not run";
        return false;
    }
    if (flatc.exitStatus() != QProcess::NormalExit || flatc.exitCode() != 0)
        return false;
    return true;
}

QStringList rootTypeArguments(const QString& rootType) {
    return rootType.isEmpty() ? QStringList() : QStringList{"--root-type", rootType};
}

} // namespace

QJsonObject decode(const QByteArray& buffer, const QString& rootType) {
    QTemporaryDir dir;
    QFile input(dir.filePath("package.bin"));
    if (!input.open(QIODevice::WriteOnly) || input.write(buffer) != buffer.size())
        return {};
    // Closing flushes the bytes to disk before flatc reads the file from its own process.
    input.close();
    // Strict JSON puts the field names in quotes, which QJsonDocument needs, and raw binary
    // accepts a buffer without a file identifier.
    QStringList arguments{"--json", "--strict-json", "--raw-binary", "-o", dir.path()};
    // The double dash tells flatc that the file after it is binary data and not another schema.
    arguments << rootTypeArguments(rootType) << schemaPath() << "--" << input.fileName();
    if (!runFlatc(arguments))
        return {};
    QFile output(dir.filePath("package.json"));
    if (!output.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(output.readAll()).object();
}

QByteArray build(const QJsonObject& json, const QString& rootType) {
    QTemporaryDir dir;
    QFile input(dir.filePath("reply.json"));
    if (!input.open(QIODevice::WriteOnly))
        return {};
    input.write(QJsonDocument(json).toJson());
    input.close();
    QStringList arguments{"--binary", "-o", dir.path()};
    arguments << rootTypeArguments(rootType) << schemaPath() << input.fileName();
    if (!runFlatc(arguments)) {
        ADD_FAILURE() << "flatc could not build " << QJsonDocument(json).toJson().toStdString();
        return {};
    }
    QFile output(dir.filePath("reply.bin"));
    if (!output.open(QIODevice::ReadOnly))
        return {};
    return output.readAll();
}

} // namespace FlatcPeer
