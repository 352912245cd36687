#include "ZQGstVoice.h"

#include <QAtomicInteger>
#include <QLoggingCategory>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

Q_LOGGING_CATEGORY(lcVoice, "tandeo.rtc.voice")

namespace {

constexpr char kCaps[] = "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1";
// Recorded sound the engine has not taken yet is kept this long at most, so
// that a late reader does not add to the delay for good.
constexpr qsizetype kMaxBacklog = 48000 / 2;
// The speaker's sound is timed this far ahead of the clock, so that a tick
// of the engine's audio clock that comes a little late is still in time.
constexpr GstClockTime kSpeakerLead = 30 * GST_MSECOND;
// Beyond these the engine's clock and the sound card's have drifted apart:
// a late engine starts again from now, an early one's frame is dropped.
constexpr GstClockTime kSpeakerLate = 60 * GST_MSECOND;
constexpr GstClockTime kSpeakerEarly = 200 * GST_MSECOND;

// A device name as a quoted pipeline value: PulseAudio names may hold any text.
QString quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return u'"' + escaped + u'"';
}

// The clock and base time that every voice pipeline shares.
GstClock* sharedClock() {
    static GstClock* clock = gst_system_clock_obtain();
    return clock;
}

GstClockTime sharedBase() {
    static const GstClockTime base = gst_clock_get_time(sharedClock());
    return base;
}

GstClockTime runningTime() {
    return gst_clock_get_time(sharedClock()) - sharedBase();
}

// Starts the pipeline on the shared clock and base time; false, with the
// pipeline stopped, when its device does not start.
bool startShared(GstElement* pipeline) {
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), sharedClock());
    gst_element_set_start_time(pipeline, GST_CLOCK_TIME_NONE);
    gst_element_set_base_time(pipeline, sharedBase());
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        return false;
    }
    return true;
}

GstElement* launch(const QString& description) {
    if (gst_init_check(nullptr, nullptr, nullptr) != TRUE)
        return nullptr;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        qCWarning(lcVoice).noquote() << "no voice pipeline:" << error->message;
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

GstFlowReturn recordedSample(GstAppSink* sink, gpointer data) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        static_cast<ZQGstMicrophoneSource*>(data)->recorded(reinterpret_cast<const qint16*>(map.data),
                                                            qsizetype(map.size / 2));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void stop(GstElement*& pipeline) {
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(std::exchange(pipeline, nullptr));
}

} // namespace

ZQGstSpeakerSink* ZQGstSpeakerSink::open(const QString& id, QObject* parent) {
    // webrtcdsp finds its probe by name among all of the process's probes.
    static QAtomicInteger<int> counter;
    const QString probe = QStringLiteral("tandeo-speaker-%1").arg(counter.fetchAndAddOrdered(1));
    GstElement* pipeline =
        launch(QStringLiteral("appsrc name=source is-live=true format=time caps=\"%1\" "
                              "! webrtcechoprobe name=%2 ! audioconvert ! audioresample "
                              "! pulsesink device=%3 buffer-time=80000 latency-time=10000 async=false")
                   .arg(QLatin1String(kCaps), probe, quoted(id)));
    if (!pipeline)
        return nullptr;
    if (!startShared(pipeline)) {
        qCWarning(lcVoice).noquote() << "speaker" << id << "does not start through PulseAudio";
        gst_object_unref(pipeline);
        return nullptr;
    }
    auto* sink = new ZQGstSpeakerSink(parent);
    sink->m_pipeline = pipeline;
    sink->m_source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    sink->m_probe = probe;
    return sink;
}

ZQGstSpeakerSink::~ZQGstSpeakerSink() {
    stop(m_pipeline);
    if (m_source)
        gst_object_unref(m_source);
}

void ZQGstSpeakerSink::write(const QVector<qint16>& samples) {
    if (!m_source || samples.isEmpty())
        return;
    // Frames follow each other without gaps on the shared clock, which is
    // what the echo canceller reads the time each is played from.
    const GstClockTime now = runningTime();
    if (!GST_CLOCK_TIME_IS_VALID(m_next) || m_next + kSpeakerLate < now + kSpeakerLead)
        m_next = now + kSpeakerLead;
    else if (m_next > now + kSpeakerEarly)
        return;
    GstBuffer* buffer = gst_buffer_new_memdup(samples.constData(), gsize(samples.size()) * 2);
    const GstClockTime duration = gst_util_uint64_scale(guint64(samples.size()), GST_SECOND, 48000);
    GST_BUFFER_PTS(buffer) = m_next;
    GST_BUFFER_DURATION(buffer) = duration;
    m_next += duration;
    gst_app_src_push_buffer(GST_APP_SRC(m_source), buffer);
}

ZQGstMicrophoneSource* ZQGstMicrophoneSource::open(const QString& id, const ZQRtcVoiceProcessing& processing,
                                                   const QString& echoProbe, QObject* parent) {
    const bool cancelEcho = processing.echoCancellation && !echoProbe.isEmpty();
    QString dsp;
    if (cancelEcho || processing.noiseSuppression || processing.gainControl) {
        // The canceller is told the delay by the pipelines' times; guessing it
        // from the sound instead fails on steady sounds.
        dsp = QStringLiteral("! webrtcdsp %1 echo-cancel=%2 noise-suppression=%3 gain-control=%4 "
                             "delay-agnostic=false extended-filter=true high-pass-filter=true ")
                  .arg(cancelEcho ? QStringLiteral("probe=") + echoProbe : QString())
                  .arg(cancelEcho ? "true" : "false")
                  .arg(processing.noiseSuppression ? "true" : "false")
                  .arg(processing.gainControl ? "true" : "false");
    }
    GstElement* pipeline = launch(QStringLiteral("pulsesrc device=%1 latency-time=10000 "
                                                 // PulseAudio converts to float whatever the
                                                 // device records; asked for 16 bit straight
                                                 // away, a float source delivers nothing.
                                                 "! audio/x-raw,format=F32LE "
                                                 "! audioconvert ! audioresample ! %2 %3"
                                                 "! appsink name=sink sync=false async=false")
                                      .arg(quoted(id), QLatin1String(kCaps), dsp));
    if (!pipeline)
        return nullptr;
    auto* source = new ZQGstMicrophoneSource(parent);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = recordedSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, source, nullptr);
    gst_object_unref(sink);
    if (!startShared(pipeline)) {
        qCWarning(lcVoice).noquote() << "microphone" << id << "does not start through PulseAudio";
        gst_object_unref(pipeline);
        delete source;
        return nullptr;
    }
    source->m_pipeline = pipeline;
    return source;
}

ZQGstMicrophoneSource::~ZQGstMicrophoneSource() {
    stop(m_pipeline);
}

void ZQGstMicrophoneSource::recorded(const qint16* samples, qsizetype count) {
    QMutexLocker locker(&m_mutex);
    m_samples.insert(m_samples.end(), samples, samples + count);
    while (qsizetype(m_samples.size()) > kMaxBacklog)
        m_samples.pop_front();
}

QVector<qint16> ZQGstMicrophoneSource::read(int count) {
    QVector<qint16> out(count, 0);
    QMutexLocker locker(&m_mutex);
    const qsizetype available = qMin<qsizetype>(count, qsizetype(m_samples.size()));
    std::copy_n(m_samples.begin(), available, out.begin());
    m_samples.erase(m_samples.begin(), m_samples.begin() + available);
    return out;
}
