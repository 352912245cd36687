#pragma once

#include "ZQCloudSpeechError.h"
#include "ZQCloudSpeechOptions.h"
#include "speech/capture/ZQCloudAudioSession.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

// The recording steps that the evaluator and the speech detector share: one
// audio capture at a time, set up from the options of the evaluation (source,
// file, voice-activity detection), whose callbacks are relayed only while it
// is the current one. Main thread only.
class ZQCloudSpeechRecording : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        // A chunk, the finish or an error of the current capture.
        ZQCloudAudioSession::BufferHandler buffer;
        // The detector heard the end of speech (state 2); called before `state`.
        std::function<void()> endOfSpeech;
        // Every state the detector reports.
        std::function<void(int state)> state;
    };

    explicit ZQCloudSpeechRecording(
        ZQCloudAudioSession::DeviceFactory microphone = ZQCloudAudioSession::defaultMicrophone());
    // Drops the current capture.
    ~ZQCloudSpeechRecording() override;

    void setMicrophone(ZQCloudAudioSession::DeviceFactory microphone) {
        m_microphone = std::move(microphone);
    }

    // Makes the recordings folder of the options (a console line when it
    // cannot), replaces the capture by a new one recording into `path`, and
    // starts it; the capture's error when it does not start.
    std::optional<ZQAudioCaptureError> start(const ZQCloudSpeechOptions& options, const QString& path,
                                             Handlers handlers);
    // Ends the recording; the hand-over goes on until the finish.
    void stop();
    // Starts handing over the pending audio.
    void handleBuffer();
    void writeData(const QByteArray& pcm);
    // The level, 0 to 1, while recording.
    float peakPower() const;
    // Stops the current capture and forgets it with its callbacks.
    void drop();
    bool isActive() const { return bool(m_session); }

    // Calls `start` at once for handed-in audio (source 1), else once the
    // microphone may be used, and `denied` with the permission error when it
    // may not; neither runs once `owner` has gone.
    static void whenAllowed(const ZQCloudSpeechOptions& options, QObject* owner, std::function<void()> start,
                            std::function<void(const ZQCloudSpeechError&)> denied);

    // Handlers for an evaluator or detector (`owner`): the end of speech stops
    // it, and every state goes to its handler (`vadHandler`), while it lives.
    // The buffer handler is left to the caller.
    template <class Owner>
    static Handlers stoppingOnEndOfSpeech(Owner* owner, std::function<void(qint32)> Owner::*vadHandler) {
        QPointer<Owner> self(owner);
        Handlers handlers;
        handlers.endOfSpeech = [self] {
            if (self)
                self->stop();
        };
        handlers.state = [self, vadHandler](int state) {
            if (self && (self.data()->*vadHandler))
                (self.data()->*vadHandler)(state);
        };
        return handlers;
    }

    // The message of a capture that does not start: "<domain>: <code>".
    static QString startFailureMessage(const ZQAudioCaptureError& error);

private:
    ZQCloudAudioSession::DeviceFactory m_microphone;
    std::unique_ptr<ZQCloudAudioSession> m_session;
};
