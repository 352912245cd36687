/*
 * Makes and reads test audio by handing the work to command-line programs run as child processes.
 * Every such call goes through one helper that feeds standard input, waits, and returns standard
 * output or none. Speech passes through a temporary WAV file on its way to raw PCM, while the
 * Python helpers carry PCM over standard input and come back as JSON. The calls block until the
 * child ends or a time limit passes.
 */
#include "SpeechAudioPeers.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace SpeechAudioPeers {
namespace {

// A successful program that prints nothing still gives a value, an empty array. The callers that
// only ask whether a tool succeeded rely on this.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              const QByteArray& input = {}) {
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    // Python's stdin.read() returns only at end of input, so without this the WAV writer would
    // wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Malformed JSON and JSON whose top level is an array both give none.
std::optional<QJsonObject> jsonObject(const std::optional<QByteArray>& text) {
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*text);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<QByteArray> spokenPcm(const QString& words, double silenceBefore, double silenceAfter) {
    QTemporaryDir dir;
    const QString spoken = dir.filePath(QStringLiteral("spoken.wav"));
    if (!dir.isValid() || !run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en"),
                                                             QStringLiteral("-w"), spoken, words}))
        return std::nullopt;
    // The raw output has no header: a silenceBefore of 0.5 comes to 0.5 x 16000 x 2 = 16000 zero
    // bytes. The output is read in full before dir goes out of scope and deletes the WAV file.
    return run(QStringLiteral("sox"),
               {spoken, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed-integer"),
                QStringLiteral("-"), QStringLiteral("pad"), QString::number(silenceBefore),
                QString::number(silenceAfter)});
}

bool writeWav(const QByteArray& pcm, const QString& path) {
    static const char* script = R"(
import sys, wave
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(16000)
    w.writeframes(sys.stdin.buffer.read())
)";
    return run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path}, pcm)
        .has_value();
}

std::optional<QJsonObject> readWav(const QString& path) {
    static const char* script = R"(
import base64, json, sys, wave
with wave.open(sys.argv[1], 'rb') as w:
    pcm = w.readframes(w.getnframes())
    print(json.dumps({'channels': w.getnchannels(), 'sampwidth': w.getsampwidth(),
                      'framerate': w.getframerate(), 'nframes': w.getnframes(),
                      'pcm': base64.b64encode(pcm).decode()}))
)";
    return jsonObject(
        run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path}));
}

std::optional<QJsonObject> decodeMp3(const QString& path) {
    const std::optional<QJsonObject> probe =
        jsonObject(run(QStringLiteral("ffprobe"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                        QStringLiteral("-of"), QStringLiteral("json"), path}));
    if (!probe)
        return std::nullopt;
    // An empty stream list gives an empty object here, not a failure.
    const QJsonObject stream = probe->value(QStringLiteral("streams")).toArray().first().toObject();
    const std::optional<QByteArray> pcm = run(
        QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                   QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    if (!pcm)
        return std::nullopt;
    // At least 1, because the sample count below divides by it.
    const int channels = qMax(1, stream.value(QStringLiteral("channels")).toInt());
    // ffprobe writes sample_rate as a string but channels as a number. For stereo, 96000 decoded
    // bytes give 96000 / 2 / 2 = 24000 samples per channel.
    return QJsonObject{
        {QStringLiteral("sample_rate"), stream.value(QStringLiteral("sample_rate")).toString().toInt()},
        {QStringLiteral("channels"), channels},
        {QStringLiteral("samples"), double(pcm->size() / 2 / channels)}};
}

QByteArray pcmOf(const QString& path) {
    const std::optional<QJsonObject> wav = readWav(path);
    // A file that cannot be read and a WAV without frames look the same to the caller.
    return wav ? QByteArray::fromBase64(wav->value(QStringLiteral("pcm")).toString().toLatin1())
               : QByteArray();
}

QString fixtureSpeech() {
    return QStringLiteral(TANDEO_SOURCE_DIR "/resources/speech/I-know-the-place-very-well.wav");
}

} // namespace SpeechAudioPeers
