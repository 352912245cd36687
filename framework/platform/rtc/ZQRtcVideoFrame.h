#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <optional>

// One picture of a video stream on its way from a camera or a decoder to the
// views. It holds either an RGB image (a camera, the in-process channel) or
// the 8-bit 4:2:0 planes a video encoder takes and a decoder gives (a luma
// plane, then two chroma planes of half the width and height, rounded up).
// Planes are turned into colours only where a view shows them, and at the
// size it shows them: a tile is a sixteenth of the picture received, and most
// pictures of a lesson never need all their pixels in RGB.
//
// Copies share the picture; a frame may travel between threads.
class ZQRtcVideoFrame {
public:
    ZQRtcVideoFrame() = default;
    // Any picture is a frame.
    ZQRtcVideoFrame(const QImage& image); // NOLINT(google-explicit-constructor)

    // A frame of its own copy of the planes given (rows of `stride` bytes).
    // Null when the size is empty.
    static ZQRtcVideoFrame fromI420(const QSize& size, const uchar* y, int yStride, const uchar* u,
                                    int uStride, const uchar* v, int vStride);
    // A frame of the planes packed one after another, rows without padding;
    // null when the bytes do not hold the size.
    static ZQRtcVideoFrame fromI420(const QSize& size, const QByteArray& packed);
    // The planes of a picture, as an encoder takes them (BT.601, video range).
    static ZQRtcVideoFrame toI420(const QImage& image);

    bool isNull() const { return m_size.isEmpty(); }
    QSize size() const { return m_size; }
    bool isPlanar() const { return !m_planes.isEmpty(); }

    // The packed planes (see fromI420); empty for an RGB frame.
    const QByteArray& planes() const { return m_planes; }
    static qsizetype planesSize(const QSize& size);

    // The whole picture in RGB32 (a frame made of an image: that image).
    QImage toImage() const;
    // The picture in RGB32, halved each way as often as it stays at least
    // `atLeast` in both: what a view of that size scales from without losing
    // detail it could show. Each pixel is the mean of those it stands for.
    // A frame made of an image gives that image.
    QImage toImage(const QSize& atLeast) const;

    // Left and right swapped, taken at the same time.
    ZQRtcVideoFrame mirrored() const;

    // When the engine took the picture from its camera, on the steady clock,
    // so that how old a picture is where it is shown can be told. Unset for a
    // picture decoded from what another engine sent.
    std::optional<std::chrono::steady_clock::time_point> capturedAt() const { return m_capturedAt; }
    void setCapturedAt(std::chrono::steady_clock::time_point at) { m_capturedAt = at; }

private:
    QImage m_image;
    QByteArray m_planes;
    QSize m_size;
    std::optional<std::chrono::steady_clock::time_point> m_capturedAt;
};
