#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QObject;

// One camera, microphone or speaker of the machine. A null device (empty id)
// stands for none.
struct ZQMediaDevice {
    // Which way a camera looks; audio devices have no position.
    enum Position { UnspecifiedPosition, BackFace, FrontFace };

    QString description;
    QByteArray id;
    Position position = UnspecifiedPosition;

    bool isNull() const { return id.isEmpty(); }
};

// The machine's devices as the media module lists them, asked afresh on every
// call.
class ZQMediaDevices {
public:
    static constexpr char PartName[] = "devices";

    // The media module's lists; when the module cannot be opened, those of a
    // machine without any device.
    static ZQMediaDevices& system();

    virtual ~ZQMediaDevices() = default;

    virtual QList<ZQMediaDevice> audioInputs() = 0;
    virtual QList<ZQMediaDevice> audioOutputs() = 0;
    virtual QList<ZQMediaDevice> videoInputs() = 0;
    virtual ZQMediaDevice defaultAudioInput() = 0;
    virtual ZQMediaDevice defaultAudioOutput() = 0;
    virtual ZQMediaDevice defaultVideoInput() = 0;

    // Calls `changed` on the parent's thread whenever a microphone or speaker
    // comes or goes, until the parent ends; the watch is a child of the parent
    // (null where nothing can be watched).
    virtual QObject* watchAudioDevices(QObject* parent, std::function<void()> changed) = 0;
};
