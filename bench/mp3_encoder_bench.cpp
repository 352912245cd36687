// MP3 encoding of 10 minutes of 16 kHz mono speech: ZQMP3Encoder, fed half a
// second at a time as the capture feeds it and flushed at the end, beside the
// lame command line with the same settings (16 kHz in and out, mono, CBR
// 24 kbit/s, LAME's default quality) in the same run. Each side runs several
// rounds; the medians and their ratio are printed.
//   bench/mp3_encoder_bench [rounds]   (needs lame; espeak-ng and sox for speech,
//                                       else a synthetic signal)
#include "speech/audio/ZQMP3Encoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int SampleRate = 16000;
constexpr qsizetype TotalBytes = qsizetype(10) * 60 * SampleRate * 2;
constexpr qsizetype BufferBytes = 16000; // the recorder's 0.5 s buffers

std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              const QString& input = QString()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Spoken sentences repeated to ten minutes, or tones and noise without espeak-ng.
QByteArray speechPcm(const QTemporaryDir& dir, bool* spoken) {
    const QString wav = dir.filePath("spoken.wav");
    std::optional<QByteArray> once;
    if (run("espeak-ng", {"-v", "en", "-w", wav,
                          "The quick brown fox jumps over the lazy dog. My favourite fruit is a green apple, "
                          "and I like to read books about animals with my friends after school."}))
        once = run("sox", {wav, "-t", "raw", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer",
                           "-", "pad", "0", "0.4"});
    *spoken = once && !once->isEmpty();
    QByteArray pcm;
    pcm.reserve(TotalBytes);
    if (*spoken) {
        while (pcm.size() < TotalBytes)
            pcm += *once;
        pcm.truncate(TotalBytes);
        return pcm;
    }
    pcm.resize(TotalBytes);
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    quint32 noise = 12345;
    for (qsizetype i = 0; i < TotalBytes / 2; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(i) / SampleRate;
        samples[i] = qint16(4000 * std::sin(2 * M_PI * 220 * t) + 2000 * std::sin(2 * M_PI * 1330 * t) +
                            int(noise >> 22) - 512);
    }
    return pcm;
}

double mp3_encoder_benchMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    if (QStandardPaths::findExecutable("lame").isEmpty()) {
        fprintf(stderr, "the lame command line is needed (Debian's lame)\n");
        return 1;
    }
    QTemporaryDir dir;
    bool spoken = false;
    const QByteArray pcm = speechPcm(dir, &spoken);
    const QString raw = dir.filePath("input.raw");
    {
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly) || file.write(pcm) != pcm.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(raw));
            return 1;
        }
    }
    printf("input: 10 min of %s, %lld bytes, %d rounds each, alternating\n",
           spoken ? "espeak-ng speech" : "synthetic tones and noise", (long long)pcm.size(), rounds);

    std::vector<double> ours, theirs;
    qint64 oursBytes = 0, theirsBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString ourPath = dir.filePath("ours.mp3");
        QElapsedTimer timer;
        timer.start();
        {
            ZQMP3Encoder encoder(SampleRate, 1, 24, ourPath);
            for (qsizetype at = 0; at < pcm.size(); at += BufferBytes)
                encoder.encodePCMData(pcm.constData() + at, qMin(BufferBytes, pcm.size() - at));
            encoder.flush();
        }
        ours.push_back(timer.nsecsElapsed() / 1e6);
        oursBytes = QFileInfo(ourPath).size();

        const QString theirPath = dir.filePath("lame.mp3");
        timer.restart();
        // Given a file, Debian's lame lets libsndfile guess its format before it
        // heeds -r, and now and then takes speech for MP3 frames; what it reads
        // on its standard input is taken as the raw format it is told.
        const bool ok = run("lame",
                            {"--quiet", "-r", "-s", "16", "--bitwidth", "16", "--signed", "--little-endian",
                             "-m", "m", "-b", "24", "--cbr", "--resample", "16", "-", theirPath},
                            raw)
                            .has_value();
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (!ok) {
            fprintf(stderr, "lame failed\n");
            return 1;
        }
        theirsBytes = QFileInfo(theirPath).size();
    }
    // The same settings give streams of the same length: a shorter one did not encode everything.
    if (std::abs(oursBytes - theirsBytes) > oursBytes / 100) {
        fprintf(stderr, "the encodings differ in length: %lld and %lld bytes\n", (long long)oursBytes,
                (long long)theirsBytes);
        return 1;
    }
    const double ourMedian = mp3_encoder_benchMedian(ours);
    const double theirMedian = mp3_encoder_benchMedian(theirs);
    printf("ZQMP3Encoder      median %8.1f ms  (%lld bytes)\n", ourMedian, (long long)oursBytes);
    printf("lame command line median %8.1f ms  (%lld bytes)\n", theirMedian, (long long)theirsBytes);
    printf("ratio ours / lame: %.3f (target <= 1.2)\n", ourMedian / theirMedian);
    return 0;
}
