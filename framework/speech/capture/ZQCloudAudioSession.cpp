/*
 * Carries audio from the output's thread to the buffer handler on the main thread, by way of a
 * pending thread that encodes or collects it. `start` resets the pending state before it starts
 * the output; each buffer then goes through `append` to `appendPending`, and its raw PCM also to
 * the voice detector. After `handleBuffer`, a timer on the pending thread runs `consume`, which
 * posts at most one chunk a tick and at last the remainder. The pending state is touched in steps
 * run on that thread, so their order stands in for a lock: reset, audio, end mark.
 */
#include "ZQCloudAudioSession.h"

#include "ZQAudioCaptureDeviceFactory.h"
#include "ZQCAudioInput.h"
#include "ZQCAudioRecipient.h"
#include "ZQCRecorder.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQWorkerThread.h"
#include "speech/audio/ZQMP3Encoder.h"
#include "speech/audio/ZQSpeechTemporaryFolder.h"
#include "speech/vad/ZQVoiceActivityDetector.h"

#include <QFileInfo>
#include <QPointer>

namespace {
// The rate and channel count have to match the PCM that arrives, since `append` passes it to the
// encoder without resampling; the recorder delivers 16 kHz mono.
constexpr int Mp3SampleRate = 16000;
constexpr int Mp3Channels = 1;
constexpr int Mp3BitRate = 24;
} // namespace

ZQCloudAudioSession::ZQCloudAudioSession(DeviceFactory microphone, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_timers(timers)
    , m_microphone(std::move(microphone))
    , m_recordFilePath(defaultRecordFilePath())
    , m_pendingQueue(std::make_unique<ZQWorkerThread>(QStringLiteral("ZQCloudAudioSession.pending"))) {}

ZQCloudAudioSession::~ZQCloudAudioSession() {
    stop();
    // Nothing reaches the pending thread once the output has stopped; end the
    // drain there and let the thread finish what it holds.
    m_pendingQueue->call([this] {
        delete m_drain;
        m_drain = nullptr;
        m_pending.encoder.reset();
    });
    // Posted steps hold a plain `this`, so the thread is let go while the members they use still
    // exist. The output goes after it because `consume` reads `m_output`.
    m_pendingQueue.reset();
    m_output.reset();
}

ZQCloudAudioSession::DeviceFactory ZQCloudAudioSession::defaultMicrophone() {
    return ZQAudioCaptureDeviceFactory::systemDefault();
}

QString ZQCloudAudioSession::defaultRecordFilePath() {
    return ZQSpeechTemporaryFolder::filePath(QStringLiteral("zqcloudspeech.wav"));
}

// Only the text after the last dot counts, and case matters: "take.1.mp3" is Mp3, while "take.MP3"
// and a path without an extension are Raw.
ZQCloudAudioSession::Form ZQCloudAudioSession::formOf(const QString& path) {
    const QString extension = QFileInfo(path).suffix();
    if (extension == QLatin1String("mp3"))
        return Form::Mp3;
    if (extension == QLatin1String("wav"))
        return Form::Wav;
    return Form::Raw;
}

// The kind of output is fixed by the first call; a later `setEnableRecord` does not replace an
// existing output. `m_outputIsRecipient` keeps the choice that was made, so the cast in
// `writeData` relies on it and not on `m_enableRecord`.
ZQCAudioOutput* ZQCloudAudioSession::audioOutput() {
    if (!m_output) {
        m_outputIsRecipient = !m_enableRecord;
        if (m_enableRecord)
            m_output = std::make_unique<ZQCRecorder>(m_microphone ? m_microphone() : nullptr);
        else
            m_output = std::make_unique<ZQCAudioRecipient>();
    }
    return m_output.get();
}

// A "wav" path creates the output as a side effect, so `setEnableRecord` has to come first to have
// a say in its kind. The other forms leave the output alone: the MP3 path is given to the encoder
// in `start`.
void ZQCloudAudioSession::setRecordFilePath(const QString& path) {
    m_recordFilePath = path;
    if (formOf(path) == Form::Wav)
        audioOutput()->setWriteFilePath(path);
}

std::optional<ZQAudioCaptureError> ZQCloudAudioSession::start() {
    if (m_recording)
        return std::nullopt;
    m_recording = true;
    m_isBufferFinished = false;

    ZQCAudioOutput* output = audioOutput();
    if (m_vadConfiguration) {
        // The detector is made once and kept across recordings, so a configuration set after that
        // does not reach it. Its sound level is wanted only for a recipient, as a recorder
        // measures its own peak power.
        if (!m_vad) {
            m_vad = std::make_unique<ZQVoiceActivityDetector>(*m_vadConfiguration);
            m_vad->setEnableSoundIntensity(m_outputIsRecipient);
        }
        m_vad->start();
    }

    const Form form = formOf(m_recordFilePath);
    const QString path = m_recordFilePath;
    // Form and path go in as copies, so the pending thread does not read `m_recordFilePath` while
    // the main thread may change it.
    m_pendingQueue->call([this, form, path] {
        m_pending.data = QByteArray();
        m_pending.form = form;
        m_pending.inputEnded = false;
        // An encoder that has not been flushed is kept when the path is the same, so a restart
        // before the drain has finished continues that MP3 stream. A flushed one cannot go on and
        // is replaced. The comparison needs the previous path, which is why `m_pending.path` is
        // set last.
        if (form == Form::Mp3 &&
            (!m_pending.encoder || m_pending.encoder->isFlushed() || m_pending.path != path))
            m_pending.encoder = std::make_unique<ZQMP3Encoder>(Mp3SampleRate, Mp3Channels, Mp3BitRate, path);
        m_pending.path = path;
    });

    // The output lives no longer than the capture, which stops it before it goes.
    output->setBufferHandler([this](const char* bytes, quint32 count) { append(bytes, count); });
    QPointer<ZQCloudAudioSession> self(this);
    // A capture error reaches the buffer handler without a chunk and with finished false, so it
    // does not count as the end of the hand-over.
    output->setErrorHandler([self](const ZQAudioCaptureError& error) {
        ZQMainThread::post(self, [self, error] {
            if (self->m_bufferHandler)
                self->m_bufferHandler(std::nullopt, false, error);
        });
    });
    output->prepare();
    // Read after `prepare`, because a recorder's size is 0 at first. It is the chunk size of the
    // Raw form, 16000 for half-second buffers, and is posted before the output starts so that it
    // precedes the audio.
    const quint32 bufferSize = output->bufferSize();
    m_pendingQueue->post([this, bufferSize] { m_pending.bufferSize = bufferSize; });

    output->start();
    if (std::optional<ZQAudioCaptureError> error = output->error()) {
        if (m_vad)
            m_vad->stop();
        m_recording = false;
        return error;
    }
    return std::nullopt;
}

void ZQCloudAudioSession::stop() {
    if (m_vad)
        m_vad->stop();
    if (m_output)
        m_output->stop();
    // The output hands over its last audio before its stop returns, so this
    // mark reaches the pending thread after it.
    m_pendingQueue->post([this] { m_pending.inputEnded = true; });
    m_recording = false;
}

// Audio given before the output exists is dropped, not kept for later.
void ZQCloudAudioSession::writeData(const QByteArray& bytes) {
    if (m_output && m_outputIsRecipient)
        static_cast<ZQCAudioRecipient*>(m_output.get())->newDataReady(bytes);
}

void ZQCloudAudioSession::handleBuffer() {
    m_pendingQueue->post([this] {
        // Tested and set on the pending thread, so repeated calls cannot make two drains. The
        // drain may begin before `start`: `consume` does nothing until there is pending data.
        if (m_drain)
            return;
        // The drain's timer belongs to an object of the pending thread, so it runs there.
        m_drain = new QObject;
        m_timers.start(m_drain, 1, true, [this] { consume(); });
    });
}

float ZQCloudAudioSession::peakPower() const {
    return m_recording && m_output ? m_output->soundIntensity() : 0.0f;
}

void ZQCloudAudioSession::append(const char* bytes, quint32 count) {
    if (count == 0)
        return;
    // The bytes are copied because the pending thread may read them after this call has returned.
    // The detector works on the original buffer right here.
    m_pendingQueue->post([this, copy = QByteArray(bytes, qsizetype(count))] { appendPending(copy); });
    if (!m_vad)
        return;
    const int state = m_vad->process(bytes, count);
    // A negative state is not reported and leaves the sound level as it was.
    if (state < 0)
        return;
    ZQMainThread::post(this, [this, state] {
        if (m_vad && m_vad->enableSoundIntensity() && m_output)
            m_output->setSoundIntensity(float(m_vad->soundIntensity()));
        if (m_vadHandler)
            m_vadHandler(state);
    });
}

// Audio that arrives after the finish is dropped here, as `consume` has reset the data by then.
// The encoder may return nothing for a buffer, in which case the pending audio does not grow.
void ZQCloudAudioSession::appendPending(const QByteArray& bytes) {
    if (!m_pending.data)
        return;
    if (m_pending.form != Form::Mp3) {
        m_pending.data->append(bytes);
    } else if (m_pending.encoder) {
        if (const std::optional<QByteArray> encoded =
                m_pending.encoder->encodePCMData(bytes.constData(), bytes.size()))
            m_pending.data->append(*encoded);
    }
}

// Takes one step per timer tick. With 25000 bytes of Wav audio, two ticks post 10240 bytes each,
// and the 4520 left wait until the input has ended and then go out as the remainder. With exactly
// 20480 bytes the remainder is empty, but still carries the finished flag.
void ZQCloudAudioSession::consume() {
    if (!m_pending.data)
        return;
    qsizetype chunkSize = qsizetype(m_pending.bufferSize);
    if (m_pending.form == Form::Mp3)
        chunkSize = Mp3ChunkSize;
    else if (m_pending.form == Form::Wav)
        chunkSize = WavChunkSize;

    QByteArray& data = *m_pending.data;
    // A Raw chunk size of 0 never yields a chunk; the whole recording then goes out as the
    // remainder.
    if (data.size() < chunkSize || chunkSize <= 0) {
        // Too little data is not yet the end: more may come while the output runs, the session
        // records, or the end mark is still queued behind the last audio.
        if ((m_output && m_output->isRunning()) || m_recording || !m_pending.inputEnded)
            return;
        // LAME holds the last frames until it is told the audio has ended.
        if (m_pending.encoder && !m_pending.encoder->isFlushed()) {
            if (const std::optional<QByteArray> tail = m_pending.encoder->flush())
                data.append(*tail);
        }
    }
    // Tested again because the flushed tail can complete a chunk: 1500 bytes and a tail of 200
    // give a chunk of 1536 now and a remainder of 164 on a later tick.
    if (chunkSize > 0 && data.size() >= chunkSize) {
        const QByteArray chunk = data.left(chunkSize);
        data.remove(0, chunkSize);
        ZQMainThread::post(this, [this, chunk] {
            if (m_bufferHandler)
                m_bufferHandler(chunk, false, std::nullopt);
        });
        return;
    }

    // `data` refers into the optional, so the copy has to be taken before the reset.
    const QByteArray remainder = data;
    m_pending.data.reset();
    // Called from the drain's own timer: its object goes once the call is done.
    m_drain->deleteLater();
    m_drain = nullptr;
    ZQMainThread::post(this, [this, remainder] { finishOnMain(remainder); });
}

void ZQCloudAudioSession::finishOnMain(const QByteArray& remainder) {
    // Lets one finish through per recording; `start` clears the flag.
    if (m_isBufferFinished)
        return;
    m_isBufferFinished = true;
    if (m_bufferHandler)
        m_bufferHandler(remainder, true, std::nullopt);
}
