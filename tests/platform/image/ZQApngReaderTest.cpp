/*
 * Compares ZQApngReader with ffmpeg on animations made on the spot, then reads a corpus of damaged
 * and unusual files. In the first test ffmpeg writes an animation and decodes it again into
 * numbered PNG files, which serve as the expected frames for size, pixels and delay. The test also
 * collects the frame operations found in the files, to prove that the sources exercised the
 * composing of frames and not just plain full images. It needs an ffmpeg program that can be
 * started by name.
 */
#include "platform/image/ZQApngReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

bool ffmpeg(const QStringList& arguments, QString* errors = nullptr) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    const bool done = process.waitForFinished(60000);
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A timeout, a crash and an error code all count as failure; the exit code alone would not
    // tell a crash from a normal end.
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A file that cannot be opened gives empty data, which the reader turns into an animation without
// frames.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dispose and blend operations of every frame control of a file.
QSet<std::pair<int, int>> operationsOf(const QByteArray& png) {
    QSet<std::pair<int, int>> operations;
    // Skips the 8-byte PNG signature; the first chunk follows it.
    qsizetype at = 8;
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the
    // checksum. Fewer bytes than that cannot hold another chunk.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // The data begins 8 bytes into the chunk, and the last two of the 26 bytes of a frame
        // control are the dispose and blend operations, at 24 and 25. The length check keeps both
        // reads within a chunk of the expected form.
        if (png.mid(at + 4, 4) == "fcTL" && length == 26)
            operations.insert({int(quint8(png.at(at + 8 + 24))), int(quint8(png.at(at + 8 + 25)))});
        // Moves on to the next chunk: a frame control of 26 bytes takes 38 in all.
        at += 12 + qsizetype(length);
    }
    return operations;
}

// Largest difference of a channel between two premultiplied images.
int largestDifference(const QImage& a, const QImage& b) {
    // Premultiplied colours make invisible differences vanish: two pixels with alpha 0 compare
    // equal whatever colour they carried before.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    // Walks the size of the left image, so both must be equally large; the caller asserts that
    // first. Two empty images give 0.
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            largest =
                std::max({largest, std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                          std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
        }
    }
    return largest;
}

// Animations that Debian's ffmpeg makes from its own sources, read back
// frame by frame against the frames ffmpeg itself decodes from the file.
TEST(ApngReader, ReadsWhatFfmpegWritesAsFfmpegReadsIt) {
    struct Case {
        const char* name;
        const char* source;
        int rate;
        int plays;
    };
    // The last two numbers are the frame rate and the number of plays, where 0 means an endless
    // loop. The sources differ in transparency and movement to make ffmpeg choose different
    // operations.
    const Case cases[] = {
        {"test pattern", "testsrc2=s=40x30:r=6", 6, 0},
        {"test pattern with alpha", "testsrc2=s=24x18:r=5,format=rgba", 5, 2},
        {"moving box on a half-transparent ground",
         "color=c=0x3366cc@0.5:s=48x36:r=8,format=rgba,"
         "drawbox=x='mod(t*64,40)':y=6:w=10:h=10:color=yellow@0.9:t=fill",
         8, 3},
        {"pattern uncovered by a sweep",
         "testsrc2=s=32x24:r=5,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(gt(X,T*40),255,70)'", 5,
         1},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSet<std::pair<int, int>> operations;
    for (const Case& c : cases) {
        const QString base = folder.filePath(QString::fromLatin1(c.name).replace(' ', '-'));
        QDir().mkpath(base);
        const QString file = base + QStringLiteral("/animation.apng");
        QString errors;
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", QLatin1String(c.source), "-t", "1", "-plays",
                            QString::number(c.plays), "-f", "apng", file},
                           &errors))
            << qPrintable(errors);
        // Passthrough writes each decoded frame once, without repeating or dropping frames to keep
        // a steady rate, so the files can be matched to the reader's frames by index.
        ASSERT_TRUE(ffmpeg({"-i", file, "-fps_mode", "passthrough", base + QStringLiteral("/frame%03d.png")},
                           &errors))
            << qPrintable(errors);
        const QByteArray data = readFile(file);
        operations.unite(operationsOf(data));

        const ZQApngReader::Animation animation = ZQApngReader::read(data);
        // Sorting by name gives the frame order because the numbers are padded: frame002 comes
        // before frame010.
        const QStringList extracted =
            QDir(base).entryList({QStringLiteral("frame*.png")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(extracted.isEmpty()) << c.name;
        ASSERT_EQ(animation.frames.size(), extracted.size()) << c.name;
        EXPECT_EQ(animation.plays, c.plays) << c.name;
        for (int i = 0; i < extracted.size(); ++i) {
            const QImage expected(base + QLatin1Char('/') + extracted[i]);
            const ZQApngReader::Frame& frame = animation.frames[i];
            ASSERT_EQ(frame.image.size(), expected.size()) << c.name << " frame " << i;
            // One step per channel is allowed for rounding when colours are multiplied by alpha
            // and blended.
            EXPECT_LE(largestDifference(frame.image, expected), 1) << c.name << " frame " << i;
            // Whole milliseconds, rounded down: 6 frames a second give 166, and 8 give 125.
            EXPECT_EQ(frame.delayMs, 1000 / c.rate) << c.name << " frame " << i;
        }
    }
    // The files used every dispose operation and both blends, so the
    // comparison covered how frames are composed.
    QSet<int> disposes;
    QSet<int> blends;
    for (const auto& [dispose, blend] : operations) {
        disposes.insert(dispose);
        blends.insert(blend);
    }
    // Fails if ffmpeg stops choosing one of the operations, since the comparison above would then
    // pass while covering less.
    EXPECT_TRUE(blends.contains(0) && blends.contains(1));
    EXPECT_EQ(disposes, (QSet<int>{0, 1, 2}));
}

// Damaged files give the frames before the damage; files that are no
// animation give their one image or nothing.
TEST(ApngReader, DamagedFilesGiveTheFramesBeforeTheFault) {
    const QString corpus = QStringLiteral(TANDEO_SOURCE_DIR "/fuzz/corpus/apng/");
    struct Case {
        const char* file;
        int frames;
    };
    const Case cases[] = {
        {"testsrc.apng", 5},       {"truncated.apng", 2},      {"garbled-crc.apng", 2},
        {"garbled-data.apng", 2},  {"outside-canvas.apng", 1}, {"huge-canvas.apng", 0},
        {"signature-only.png", 0}, {"still.png", 1},
    };
    for (const Case& c : cases) {
        const ZQApngReader::Animation animation =
            ZQApngReader::read(readFile(corpus + QLatin1String(c.file)));
        // The count tells how far reading got: the truncated file still yields 2 frames, while the
        // huge canvas yields none.
        EXPECT_EQ(animation.frames.size(), c.frames) << c.file;
        for (const ZQApngReader::Frame& frame : animation.frames)
            EXPECT_EQ(frame.image.size(), animation.size) << c.file;
    }
    EXPECT_EQ(ZQApngReader::read(readFile(corpus + "testsrc.apng")).plays, 2);
    EXPECT_TRUE(ZQApngReader::read(QByteArray()).frames.isEmpty());
    EXPECT_TRUE(ZQApngReader::read(QByteArray("GIF89a not a png at all")).frames.isEmpty());
}

} // namespace
