#include "ZQRtcLocalDevices.h"

#include "ZQRtcAudioClip.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

QAudioFormat engineFormat() {
    QAudioFormat format;
    format.setSampleRate(ZQRtcAudioClip::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QAudioDevice audioDevice(const QList<QAudioDevice>& devices, const QString& id) {
    for (const QAudioDevice& device : devices) {
        if (QString::fromUtf8(device.id()) == id)
            return device;
    }
    return {};
}

} // namespace

namespace ZQRtcLocalDevices {

QList<ZQRtc::Device> list(ZQRtc::DeviceKind kind) {
    QList<ZQRtc::Device> devices;
    switch (kind) {
    case ZQRtc::DeviceKind::Camera:
        for (const QCameraDevice& camera : QMediaDevices::videoInputs())
            devices.append({QString::fromUtf8(camera.id()), camera.description()});
        devices.append({QString::fromLatin1(ZQRtc::TestPatternCameraId), QStringLiteral("Test pattern")});
        break;
    case ZQRtc::DeviceKind::Microphone:
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            devices.append({QString::fromUtf8(device.id()), device.description()});
        break;
    case ZQRtc::DeviceKind::Speaker:
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            devices.append({QString::fromUtf8(device.id()), device.description()});
        break;
    }
    return devices;
}

QString defaultId(ZQRtc::DeviceKind kind) {
    switch (kind) {
    case ZQRtc::DeviceKind::Camera: {
        const QCameraDevice camera = QMediaDevices::defaultVideoInput();
        return camera.isNull() ? QString::fromLatin1(ZQRtc::TestPatternCameraId)
                               : QString::fromUtf8(camera.id());
    }
    case ZQRtc::DeviceKind::Microphone: {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        return device.isNull() ? QString() : QString::fromUtf8(device.id());
    }
    case ZQRtc::DeviceKind::Speaker: {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        return device.isNull() ? QString() : QString::fromUtf8(device.id());
    }
    }
    return {};
}

bool contains(ZQRtc::DeviceKind kind, const QString& id) {
    const QList<ZQRtc::Device> devices = list(kind);
    return std::any_of(devices.cbegin(), devices.cend(), [&](const ZQRtc::Device& d) { return d.id == id; });
}

} // namespace ZQRtcLocalDevices

ZQRtcCameraSource::ZQRtcCameraSource(const QString& id, QObject* parent)
    : QObject(parent) {
    QCameraDevice device;
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(camera.id()) == id)
            device = camera;
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        if (!image.isNull())
            m_latest = image;
    });
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) { emit failed(text); });
    m_camera->start();
}

ZQRtcCameraSource::~ZQRtcCameraSource() {
    m_camera->stop();
}

ZQRtcMicrophoneSource::ZQRtcMicrophoneSource(const QString& id, QObject* parent)
    : QObject(parent) {
    const QAudioDevice device = audioDevice(QMediaDevices::audioInputs(), id);
    if (device.isNull() || !device.isFormatSupported(engineFormat()))
        return;
    m_source = new QAudioSource(device, engineFormat(), this);
    m_io = m_source->start();
    if (m_source->error() != QAudio::NoError)
        m_io = nullptr;
}

ZQRtcMicrophoneSource::~ZQRtcMicrophoneSource() {
    if (m_source)
        m_source->stop();
}

QVector<qint16> ZQRtcMicrophoneSource::read(int count) {
    QVector<qint16> samples(count, 0);
    if (!m_io)
        return samples;
    const qint64 got = m_io->read(reinterpret_cast<char*>(samples.data()), qint64(count) * 2);
    Q_UNUSED(got)
    return samples;
}

ZQRtcSpeakerSink::ZQRtcSpeakerSink(const QString& id, QObject* parent)
    : QObject(parent) {
    const QAudioDevice device = audioDevice(QMediaDevices::audioOutputs(), id);
    if (device.isNull() || !device.isFormatSupported(engineFormat()))
        return;
    m_sink = new QAudioSink(device, engineFormat(), this);
    m_io = m_sink->start();
    if (m_sink->error() != QAudio::NoError)
        m_io = nullptr;
}

ZQRtcSpeakerSink::~ZQRtcSpeakerSink() {
    if (m_sink)
        m_sink->stop();
}

void ZQRtcSpeakerSink::write(const QVector<qint16>& samples) {
    if (m_io)
        m_io->write(reinterpret_cast<const char*>(samples.constData()), qint64(samples.size()) * 2);
}
