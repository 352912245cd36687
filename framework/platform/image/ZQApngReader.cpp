/*
 * Turns PNG bytes into full-canvas pictures with delays, a single one for a still image. read
 * splits the file with chunksOf, and an acTL chunk before the image data decides between
 * stillImage and the animated path. There a frame control opens a frame, the data after it gathers
 * in one stream, and the next control or the end hands both to Composer. Composer has Qt decode
 * the stream and paints it on a canvas kept between frames, so frames must come in file order.
 * When a check on a frame fails, reading stops and the frames already composed stay.
 */
#include "ZQApngReader.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <zlib.h>

namespace ZQApngReader {

namespace {

const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
// Length, type and check sum take 4 bytes each.
constexpr int ChunkOverhead = 12;
constexpr int FrameControlSize = 26;

// What becomes of a frame's area once the frame has been shown: left alone, cleared, or put back
// as it was before.
enum Dispose : quint8 { DisposeNone = 0, DisposeBackground = 1, DisposePrevious = 2 };
enum Blend : quint8 { BlendSource = 0, BlendOver = 1 };

struct Chunk {
    QByteArray type;
    QByteArray data;
};

struct FrameControl {
    quint32 sequence = 0;
    quint32 width = 0;
    quint32 height = 0;
    quint32 x = 0;
    quint32 y = 0;
    quint16 delayNumerator = 0;
    quint16 delayDenominator = 0;
    quint8 dispose = DisposeNone;
    quint8 blend = BlendSource;
};

quint32 readU32(const char* bytes) {
    return qFromBigEndian<quint32>(bytes);
}

quint16 readU16(const char* bytes) {
    return qFromBigEndian<quint16>(bytes);
}

// The sum runs over type and data but not the length, as PNG lays down; the first result seeds the
// second call.
quint32 crcOf(const QByteArray& type, const QByteArray& data) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.constData()), uInt(type.size()));
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

void appendChunk(QByteArray& png, const QByteArray& type, const QByteArray& data) {
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    png.append(length, 4);
    png.append(type);
    png.append(data);
    char crc[4];
    qToBigEndian<quint32>(crcOf(type, data), crc);
    png.append(crc, 4);
}

// The chunks of the file in order, up to the first one that is cut short or
// fails its check sum.
QList<Chunk> chunksOf(const QByteArray& data) {
    QList<Chunk> chunks;
    qsizetype at = Signature.size();
    // The position stands on a chunk's length field: the first is at 8, and after a header chunk
    // with 13 bytes of data the next is at 8 + 12 + 13 = 33.
    while (data.size() - at >= ChunkOverhead) {
        const quint32 length = readU32(data.constData() + at);
        // Comparing with the bytes left, before anything is cut out, keeps a false length from
        // reaching past the end.
        if (length > quint32(0x7fffffff) || qint64(length) > data.size() - at - ChunkOverhead)
            break;
        Chunk chunk{data.mid(at + 4, 4), data.mid(at + 8, length)};
        if (readU32(data.constData() + at + 8 + length) != crcOf(chunk.type, chunk.data))
            break;
        at += ChunkOverhead + length;
        const bool end = chunk.type == "IEND";
        chunks.append(std::move(chunk));
        if (end)
            break;
    }
    return chunks;
}

// Answers whether the control may be used; on false its fields may already be set, so the caller
// must drop it. The area has to lie inside the canvas: on one 100 wide, x 60 with width 40 passes
// and width 41 fails. The sums are 64-bit so that a huge x cannot wrap around to a small one.
bool parseFrameControl(const QByteArray& data, const QSize& canvas, FrameControl& control) {
    if (data.size() != FrameControlSize)
        return false;
    const char* bytes = data.constData();
    control.sequence = readU32(bytes);
    control.width = readU32(bytes + 4);
    control.height = readU32(bytes + 8);
    control.x = readU32(bytes + 12);
    control.y = readU32(bytes + 16);
    control.delayNumerator = readU16(bytes + 20);
    control.delayDenominator = readU16(bytes + 22);
    control.dispose = quint8(bytes[24]);
    control.blend = quint8(bytes[25]);
    return control.width > 0 && control.height > 0 && control.dispose <= DisposePrevious &&
           control.blend <= BlendOver && quint64(control.x) + control.width <= quint64(canvas.width()) &&
           quint64(control.y) + control.height <= quint64(canvas.height());
}

// The result is in milliseconds. A zero denominator counts as 100, as APNG defines it: 5/0 gives
// 50 and 1/10 gives 100.
int delayOf(const FrameControl& control) {
    const int denominator = control.delayDenominator == 0 ? 100 : control.delayDenominator;
    return int(qint64(control.delayNumerator) * 1000 / denominator);
}

// Builds and composes the frames as the chunks come.
class Composer {
public:
    // The size must be set in the animation already, as the canvas takes it. Frames are appended
    // to the caller's animation, which must outlive this object.
    Composer(const QByteArray& header, const QList<Chunk>& beforeData, Animation& animation)
        : m_header(header)
        , m_beforeData(beforeData)
        , m_animation(animation) {
        m_canvas = QImage(animation.size, QImage::Format_ARGB32_Premultiplied);
        m_canvas.fill(Qt::transparent);
    }

    bool valid() const { return !m_canvas.isNull(); }

    // A frame's data comes as the compressed image stream of a PNG of the
    // frame's own size; false when it does not decode.
    bool addFrame(const FrameControl& control, const QByteArray& stream) {
        // Each stored frame is a whole canvas, so on a 200 × 100 canvas even a tiny frame counts
        // 20,000 pixels. The limit is tested before the cost of decoding.
        const qint64 pixels = qint64(m_animation.size.width()) * m_animation.size.height();
        if (m_pixelsHeld + pixels > MaxTotalPixels)
            return false;
        const QImage image = decode(control, stream);
        if (image.isNull())
            return false;
        const QRect area(int(control.x), int(control.y), int(control.width), int(control.height));
        quint8 dispose = control.dispose;
        // Nothing lies under the first frame to go back to.
        if (dispose == DisposePrevious && m_animation.frames.isEmpty())
            dispose = DisposeBackground;
        const QImage before = dispose == DisposePrevious ? m_canvas.copy(area) : QImage();
        {
            QPainter painter(&m_canvas);
            painter.setCompositionMode(control.blend == BlendOver ? QPainter::CompositionMode_SourceOver
                                                                  : QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), image);
        }
        // The copy is stored before disposal, which changes only what the next frame is drawn on.
        m_animation.frames.append(Frame{m_canvas.copy(), delayOf(control)});
        m_pixelsHeld += pixels;
        if (dispose == DisposeBackground) {
            QPainter painter(&m_canvas);
            // Laying transparency over the canvas would change nothing; Source mode overwrites the
            // pixels instead.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(area, Qt::transparent);
        } else if (dispose == DisposePrevious) {
            QPainter painter(&m_canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), before);
        }
        return true;
    }

private:
    QImage decode(const FrameControl& control, const QByteArray& stream) const {
        // The header's first 8 bytes are width and height; the other 5, such as bit depth and
        // colour type, hold for every frame. appendChunk works out the check sum anew.
        QByteArray header = m_header;
        qToBigEndian<quint32>(control.width, header.data());
        qToBigEndian<quint32>(control.height, header.data() + 4);
        QByteArray png = Signature;
        appendChunk(png, "IHDR", header);
        // A palette is among these when the file has one; without it an indexed frame would not
        // decode.
        for (const Chunk& chunk : m_beforeData)
            appendChunk(png, chunk.type, chunk.data);
        appendChunk(png, "IDAT", stream);
        appendChunk(png, "IEND", QByteArray());
        QImage image = QImage::fromData(png, "PNG");
        if (image.isNull() || image.size() != QSize(int(control.width), int(control.height)))
            return QImage();
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    QByteArray m_header;
    QList<Chunk> m_beforeData;
    Animation& m_animation;
    QImage m_canvas;
    qint64 m_pixelsHeld = 0;
};

Animation stillImage(const QByteArray& data) {
    Animation animation;
    const QImage image = QImage::fromData(data, "PNG");
    if (image.isNull())
        return animation;
    animation.size = image.size();
    animation.frames.append(Frame{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 0});
    return animation;
}

} // namespace

Animation read(const QByteArray& data) {
    Animation animation;
    if (!data.startsWith(Signature))
        return animation;
    const QList<Chunk> chunks = chunksOf(data);
    // The header must have its 13 bytes because its size fields are read here and overwritten for
    // each frame in decode.
    if (chunks.isEmpty() || chunks.first().type != "IHDR" || chunks.first().data.size() != 13)
        return animation;
    const QByteArray& header = chunks.first().data;
    const quint32 width = readU32(header.constData());
    const quint32 height = readU32(header.constData() + 4);
    if (width == 0 || height == 0 || qint64(width) * qint64(height) > MaxCanvasPixels)
        return animation;

    // The chunks every frame's PNG carries: those between the header and the
    // image data, less the animation's own.
    QList<Chunk> beforeData;
    bool animated = false;
    for (const Chunk& chunk : chunks.sliced(1)) {
        if (chunk.type == "IDAT" || chunk.type == "fdAT" || chunk.type == "IEND")
            break;
        if (chunk.type == "acTL" && chunk.data.size() == 8) {
            animated = true;
            // The chunk's second number is the play count, capped to fit an int; the first, the
            // frame count, is not used.
            animation.plays = int(std::min<quint32>(readU32(chunk.data.constData() + 4), 0x7fffffff));
        } else if (chunk.type != "acTL" && chunk.type != "fcTL") {
            beforeData.append(chunk);
        }
    }
    if (!animated)
        return stillImage(data);

    animation.size = QSize(int(width), int(height));
    Composer composer(header, beforeData, animation);
    if (!composer.valid())
        return Animation();
    std::optional<FrameControl> control;
    QByteArray stream;
    // Frame controls and fdAT chunks share one running number. With the image data as first frame
    // the order is control 0, IDAT without a number, control 1, fdAT 2, control 3. A gap or a
    // repeat ends the reading.
    quint32 nextSequence = 0;
    const auto finishFrame = [&]() -> bool {
        if (!control)
            return true;
        const bool added = composer.addFrame(*control, stream);
        // Cleared even when the frame failed, so that the call after the loop does not try it
        // again.
        control.reset();
        stream.clear();
        return added;
    };
    for (const Chunk& chunk : chunks.sliced(1)) {
        if (chunk.type == "fcTL") {
            if (!finishFrame())
                break;
            FrameControl next;
            if (!parseFrameControl(chunk.data, animation.size, next) || next.sequence != nextSequence)
                break;
            ++nextSequence;
            control = next;
        } else if (chunk.type == "IDAT") {
            // The image data is the first frame when the first frame control
            // comes before it, and otherwise a still image outside the
            // animation.
            if (control && nextSequence == 1)
                stream.append(chunk.data);
        } else if (chunk.type == "fdAT") {
            if (!control || chunk.data.size() < 4 || readU32(chunk.data.constData()) != nextSequence)
                break;
            ++nextSequence;
            // Past its 4-byte number an fdAT chunk holds the same kind of data as IDAT, and one
            // frame may be split over several chunks.
            stream.append(chunk.data.sliced(4));
        } else if (chunk.type == "IEND") {
            finishFrame();
            control.reset();
            break;
        }
    }
    // A file cut short still shows the frame whose data came whole.
    if (control && !stream.isEmpty())
        finishFrame();
    return animation;
}

} // namespace ZQApngReader
