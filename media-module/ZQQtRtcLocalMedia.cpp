/*
 * Gives the local engine its camera, microphone, speaker and sound file decoder. ZQQtRtcLocalMedia
 * is the way in: for sound devices it tries the GStreamer classes first and falls back to the Qt
 * Multimedia ones here. Live and decoded sound shares engineFormat(), one channel of 16-bit
 * samples at the engine's rate. A sound device that cannot be opened leaves m_io null, upon which
 * reading gives silence and writing does nothing.
 */
#include "ZQQtRtcLocalMedia.h"

#include "ZQGstVoice.h"
#include "platform/rtc/local/ZQRtcAudioClip.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace {

QAudioFormat engineFormat() {
    QAudioFormat format;
    format.setSampleRate(ZQRtcAudioClip::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Ids are compared as UTF-8 text. With no match the result is a null device, which the callers
// test with isNull().
QAudioDevice audioDevice(const QList<QAudioDevice>& devices, const QString& id) {
    for (const QAudioDevice& device : devices) {
        if (QString::fromUtf8(device.id()) == id)
            return device;
    }
    return {};
}

} // namespace

ZQQtRtcCameraSource::ZQQtRtcCameraSource(const QString& id, QObject* parent)
    : ZQRtcCameraSource(parent) {
    QCameraDevice device;
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(camera.id()) == id)
            device = camera;
    }
    // If no camera has the id, the device passed on is still a null one.
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        // A picture that cannot be converted is skipped, so latestFrame() keeps the last good one.
        if (!image.isNull())
            m_latest = image;
    });
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) { emit failed(text); });
    m_camera->start();
}

ZQQtRtcCameraSource::~ZQQtRtcCameraSource() {
    m_camera->stop();
}

ZQQtRtcMicrophoneSource::ZQQtRtcMicrophoneSource(const QString& id, QObject* parent)
    : ZQRtcMicrophoneSource(parent) {
    const QAudioDevice device = audioDevice(QMediaDevices::audioInputs(), id);
    // On this early return m_source and m_io both stay null, and isOpen() is false.
    if (device.isNull() || !device.isFormatSupported(engineFormat()))
        return;
    m_source = new QAudioSource(device, engineFormat(), this);
    // Started without a device of its own, QAudioSource hands back one to read from, which it
    // owns; m_io must not be deleted here.
    m_io = m_source->start();
    if (m_source->error() != QAudio::NoError)
        m_io = nullptr;
}

ZQQtRtcMicrophoneSource::~ZQQtRtcMicrophoneSource() {
    if (m_source)
        m_source->stop();
}

QVector<qint16> ZQQtRtcMicrophoneSource::read(int count) {
    // Filled with zeros first, so whatever the device cannot deliver yet is silence and the result
    // always has `count` samples. If 480 samples (960 bytes) are wanted and 600 bytes are there,
    // 300 samples are followed by 180 zeros.
    QVector<qint16> samples(count, 0);
    if (!m_io)
        return samples;
    const qint64 got = m_io->read(reinterpret_cast<char*>(samples.data()), qint64(count) * 2);
    Q_UNUSED(got)
    return samples;
}

ZQQtRtcSpeakerSink::ZQQtRtcSpeakerSink(const QString& id, QObject* parent)
    : ZQRtcSpeakerSink(parent) {
    const QAudioDevice device = audioDevice(QMediaDevices::audioOutputs(), id);
    if (device.isNull() || !device.isFormatSupported(engineFormat()))
        return;
    m_sink = new QAudioSink(device, engineFormat(), this);
    // As with the microphone, the device returned belongs to the QAudioSink and is only borrowed.
    m_io = m_sink->start();
    if (m_sink->error() != QAudio::NoError)
        m_io = nullptr;
}

ZQQtRtcSpeakerSink::~ZQQtRtcSpeakerSink() {
    if (m_sink)
        m_sink->stop();
}

void ZQQtRtcSpeakerSink::write(const QVector<qint16>& samples) {
    // A sample is two bytes, so 480 samples are written as 960 bytes.
    if (m_io)
        m_io->write(reinterpret_cast<const char*>(samples.constData()), qint64(samples.size()) * 2);
}

ZQQtRtcAudioDecoder::ZQQtRtcAudioDecoder(const QString& file, QObject* parent)
    : ZQRtcAudioDecoder(parent)
    , m_decoder(new QAudioDecoder(this)) {
    m_decoder->setAudioFormat(engineFormat());
    connect(m_decoder, &QAudioDecoder::bufferReady, this, [this] { decoded(m_decoder->read()); });
    connect(m_decoder, &QAudioDecoder::finished, this, &ZQQtRtcAudioDecoder::finished);
    // QAudioDecoder has both a getter and a signal called error; qOverload picks the signal.
    connect(m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
            [this](QAudioDecoder::Error) { emit failed(m_decoder->errorString()); });

    if (file.startsWith(u':') || file.startsWith(QLatin1String("qrc:"))) {
        // QFile knows resources by a leading colon, so cutting three characters turns "qrc:/a.wav"
        // into ":/a.wav".
        m_resource = std::make_unique<QFile>(file.startsWith(u':') ? file : file.mid(3));
        if (m_resource->open(QIODevice::ReadOnly))
            m_decoder->setSourceDevice(m_resource.get());
    } else {
        const QUrl url = QUrl(file).scheme().size() > 1 ? QUrl(file) : QUrl::fromLocalFile(file);
        m_decoder->setSource(url);
    }
}

ZQQtRtcAudioDecoder::~ZQQtRtcAudioDecoder() {
    // m_resource is destroyed before the decoder, which is a child object and goes later with
    // QObject; the decoder must have stopped reading from it by then.
    m_decoder->stop();
}

void ZQQtRtcAudioDecoder::start() {
    // The file was tried in the constructor, but a signal sent there would have had no listener
    // yet, so the failure is told here.
    if (m_resource && !m_resource->isOpen()) {
        emit failed(QStringLiteral("cannot open ") + m_resource->fileName());
        return;
    }
    m_decoder->start();
}

void ZQQtRtcAudioDecoder::stop() {
    m_decoder->stop();
}

void ZQQtRtcAudioDecoder::decoded(const QAudioBuffer& buffer) {
    const QAudioFormat format = buffer.format();
    const int channels = qMax(1, format.channelCount());
    const int bytesPerFrame = format.bytesPerFrame();
    if (!buffer.isValid() || bytesPerFrame <= 0 || format.sampleRate() <= 0)
        return;
    const auto* data = buffer.constData<char>();
    const qsizetype frames = buffer.frameCount();
    // Source frames per output sample. At a step of 2, 100 frames give 50 samples and sample 49
    // reads frame 98; at 0.5 they give 200 and each frame is used twice.
    const double step = double(format.sampleRate()) / ZQRtcAudioClip::SampleRate;
    // As many samples as the piece lasts at the engine's rate, so that the
    // pieces of a file add up to its length.
    const qsizetype count = qsizetype(std::llround(double(frames) / step));
    QVector<qint16> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The position is cut down to a whole frame, and qMin keeps it from passing the last one.
        const char* frame = data + qMin(frames - 1, qsizetype(double(i) * step)) * bytesPerFrame;
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += format.normalizedSampleValue(frame + c * format.bytesPerSample());
        // The channels are averaged, then bounded before scaling, so that the result fits 16 bits:
        // 1.0 becomes 32767 and -1.0 becomes -32767.
        out.append(qint16(qBound(-1.0f, sum / channels, 1.0f) * 32767));
    }
    emit samples(out);
}

ZQRtcCameraSource* ZQQtRtcLocalMedia::openCamera(const QString& id, QObject* parent) {
    return new ZQQtRtcCameraSource(id, parent);
}

// Through PulseAudio on GStreamer where it takes the device, so that the
// voice is processed; else through Qt Multimedia, as recorded.
ZQRtcMicrophoneSource* ZQQtRtcLocalMedia::openMicrophone(const QString& id,
                                                         const ZQRtcVoiceProcessing& processing,
                                                         const ZQRtcSpeakerSink* speaker, QObject* parent) {
    // The speaker may be null. Its echo probe is named to the GStreamer microphone so that the two
    // can be brought together; the Qt fallback uses neither it nor the processing settings.
    if (ZQRtcMicrophoneSource* source =
            ZQGstMicrophoneSource::open(id, processing, speaker ? speaker->echoProbe() : QString(), parent))
        return source;
    return new ZQQtRtcMicrophoneSource(id, parent);
}

ZQRtcSpeakerSink* ZQQtRtcLocalMedia::openSpeaker(const QString& id, QObject* parent) {
    // A null result means that GStreamer did not take the device, and the Qt sink is tried
    // instead.
    if (ZQRtcSpeakerSink* sink = ZQGstSpeakerSink::open(id, parent))
        return sink;
    return new ZQQtRtcSpeakerSink(id, parent);
}

ZQRtcAudioDecoder* ZQQtRtcLocalMedia::decodeAudio(const QString& file, QObject* parent) {
    return new ZQQtRtcAudioDecoder(file, parent);
}
