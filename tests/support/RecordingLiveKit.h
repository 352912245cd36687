/*
 * Test doubles that write down what they are asked to do and answer at once, without a media
 * engine or the system's power service. Each override of the live session builds one line of text
 * and passes it through note(), so a test can compare the whole sequence in order. Completions run
 * inside the call itself, before it returns, so callers must cope with being called back that
 * early. The sleep assertion keeps lists of reasons and ids instead of text.
 */
#pragma once

#include "MediaTestSupport.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "platform/power/ZQDisplaySleepAssertion.h"

#include <QPointer>
#include <QStringList>

// A media session that notes every call the participant nodes make, as
// "name(arguments)" with flags as 0 or 1 and a canvas as "canvas" or "none",
// and answers the join with a code the test sets.
class RecordingLiveKit : public ZQBaseLiveKit {
public:
    RecordingLiveKit(quint64 uid, qint64 type, MediaTestServices& media)
        : ZQBaseLiveKit(uid, QStringLiteral("chan-9"), type, media.services(), media.env.notifications) {}
    RecordingLiveKit(quint64 uid, qint64 type, ZQLiveKitQosHelper::Services services,
                     ZQNotificationCenter& notifications)
        : ZQBaseLiveKit(uid, QStringLiteral("chan-9"), type, std::move(services), notifications) {}

    // Noted before the completion runs, so calls made from within the completion are listed after
    // this one. An empty completion is allowed.
    void loadLiveKit(const QString& appId, const Completion& completion) override {
        note(QStringLiteral("loadLiveKit(%1)").arg(appId), 0);
        if (completion)
            completion(0);
    }
    void enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) override {
        note(QStringLiteral("enumerateDevices(%1)").arg(qint64(type)), 0);
        // A kind not set gives no list at all, which the caller can tell from a list that is set
        // but empty.
        if (completion)
            completion(devices.value(type));
    }
    qint32 setSelectedDevice(const ZQDeviceItem& device) override {
        return qint32(note(
            QStringLiteral("setSelectedDevice(%1,%2)").arg(qint64(device.deviceType)).arg(device.deviceId),
            0));
    }
    void audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs) override {
        note(QStringLiteral("audioPlayMixing(%1,%2,%3)").arg(filePath).arg(int(isLoopback)).arg(positionMs),
             0);
    }
    // The text repeats the method's name letter for letter, so expected lists need "pasueMix()".
    void pasueMix() override { note(QStringLiteral("pasueMix()"), 0); }
    void stopMix() override { note(QStringLiteral("stopMix()"), 0); }
    // For example, sound 3 from a.wav, played once and published, reads "playEffect(3,a.wav,1,1)".
    void playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish) override {
        note(QStringLiteral("playEffect(%1,%2,%3,%4)")
                 .arg(soundId)
                 .arg(filePath)
                 .arg(loopCount)
                 .arg(int(isPublish)),
             0);
    }
    void stopEffect(qint64 soundId) override { note(QStringLiteral("stopEffect(%1)").arg(soundId), 0); }
    void stopAllEffects() override { note(QStringLiteral("stopAllEffects()"), 0); }
    void changeVolumeLevel(qint64 level) override {
        note(QStringLiteral("changeVolumeLevel(%1)").arg(level), 0);
    }

    // The canvas is kept beside the text, which says only whether there was one and not which.
    qint64 setupLocalPreview(QObject* canvas) override {
        previewCanvas = canvas;
        return note(QStringLiteral("setupLocalPreview(%1)").arg(canvasText(canvas)), 0);
    }
    // Noted whatever joinResult holds, so a refused join shows up in the calls as well.
    qint64 joinLiveChannel(quint64 uid) override {
        return note(QStringLiteral("joinLiveChannel(%1)").arg(uid), joinResult);
    }
    // A second call for the same user replaces the canvas. Passing null keeps the entry with a
    // null pointer, so contains(uid) stays true after a canvas is taken away.
    qint64 setupRemoteCanvas(QObject* canvas, quint64 uid) override {
        remoteCanvases.insert(uid, canvas);
        return note(QStringLiteral("setupRemoteCanvas(%1,%2)").arg(canvasText(canvas)).arg(uid), 0);
    }
    qint64 muteLocalStream(qint64 streamType, bool mute) override {
        return note(QStringLiteral("muteLocalStream(%1,%2)").arg(streamType).arg(int(mute)), 0);
    }
    qint64 muteRemoteStream(qint64 streamType, quint64 uid, bool mute) override {
        return note(QStringLiteral("muteRemoteStream(%1,%2,%3)").arg(streamType).arg(uid).arg(int(mute)), 0);
    }
    void changeRemoteStreamOf(quint64 uid, bool isHighLevel) override {
        note(QStringLiteral("changeRemoteStreamOf(%1,%2)").arg(uid).arg(int(isHighLevel)), 0);
    }

    // The calls so far, emptied.
    QStringList takeCalls() { return std::exchange(calls, {}); }

    QStringList calls;
    qint64 joinResult = 0;
    // Becomes null by itself when the canvas is destroyed, so a test can check it at any time.
    QPointer<QObject> previewCanvas;
    QHash<quint64, QPointer<QObject>> remoteCanvases;
    // What enumerateDevices answers by kind; none for a kind not set.
    QHash<qint64, std::optional<DeviceList>> devices;

protected:
    // Noted as "leaveLiveChannel()", and destroyEngine() as "destroyLiveKit()"; expected lists use
    // these names and not those of the overrides.
    qint64 leaveEngineChannel() override { return note(QStringLiteral("leaveLiveChannel()"), 0); }
    void destroyEngine(const Completion& completion) override {
        note(QStringLiteral("destroyLiveKit()"), 0);
        if (completion)
            completion(0);
    }

private:
    static QString canvasText(QObject* canvas) {
        return canvas ? QStringLiteral("canvas") : QStringLiteral("none");
    }
    // Hands the result back so that an override can note and answer in one statement; the void
    // ones ignore it.
    qint64 note(const QString& call, qint64 result) {
        calls << call;
        return result;
    }
};

// A display-sleep assertion that notes what is taken and released, handing out
// ids from 100 on, or none while refusing.
class FakeDisplaySleepAssertion : public ZQDisplaySleepAssertion {
public:
    // The reason is noted even when the request is refused, so reasons can be longer than the list
    // of ids handed out. A refusal uses up no id: after one refusal the first success still gets
    // 100.
    AssertionID create(const QString& reason) override {
        reasons << reason;
        if (refuse)
            return NoAssertion;
        held << ++lastId;
        return lastId;
    }
    // Every release is listed, also one of an id that is not held, where removeOne() changes
    // nothing. After two creates and release(100), held is {101} and released is {100}.
    void release(AssertionID id) override {
        released << id;
        held.removeOne(id);
    }

    bool refuse = false;
    // Raised before use, so 99 makes the first id 100.
    AssertionID lastId = 99;
    QStringList reasons;
    QList<AssertionID> held;
    QList<AssertionID> released;
};
