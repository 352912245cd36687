/*
 * Runs voice frames through one GStreamer pipeline with two separate branches, which meet only
 * through the name of the echo probe. open builds and starts it, or returns null with everything
 * released. After that, played feeds the far branch, while process feeds the near one, waits
 * briefly in collect and takes as many samples as it was given from the m_processed queue. Each
 * branch has its own running time, advanced by the samples pushed and not by a wall clock.
 */
#include "ZQGstAudioProcessor.h"

#include <QAtomicInteger>
#include <QLoggingCategory>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

Q_LOGGING_CATEGORY(lcVoice, "tandeo.rtc.voice")

namespace {

constexpr char kCaps[] = "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1";
// How long a frame may take through the processing before the tick goes on.
constexpr int kWaitMs = 8;

} // namespace

ZQGstAudioProcessor::ZQGstAudioProcessor(QObject* parent)
    : ZQRtcAudioProcessor(parent) {}

ZQGstAudioProcessor* ZQGstAudioProcessor::open(const Settings& settings, QObject* parent) {
    if (gst_init_check(nullptr, nullptr, nullptr) != TRUE)
        return nullptr;
    // webrtcdsp finds its probe by name among all of the process's probes.
    static QAtomicInteger<int> counter;
    const QString probe = QStringLiteral("tandeo-echo-%1").arg(counter.fetchAndAddOrdered(1));
    // The sinks use sync=false to pass buffers on as they arrive instead of holding them until
    // their timestamps. With async=false, reaching the playing state doesn't wait for a first
    // buffer, which nobody has pushed yet.
    const QString description =
        QStringLiteral("appsrc name=far is-live=true format=time caps=\"%1\" "
                       "! webrtcechoprobe name=%2 ! fakesink sync=false async=false "
                       "appsrc name=near is-live=true format=time caps=\"%1\" "
                       "! webrtcdsp probe=%2 echo-cancel=%3 noise-suppression=%4 gain-control=%5 "
                       "delay-agnostic=true extended-filter=true high-pass-filter=true "
                       "! appsink name=out sync=false async=false")
            .arg(QLatin1String(kCaps), probe)
            .arg(settings.echoCancellation ? "true" : "false")
            .arg(settings.noiseSuppression ? "true" : "false")
            .arg(settings.gainControl ? "true" : "false");
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    // gst_parse_launch can return a pipeline and set an error as well, so either sign counts as
    // failure and both results are released.
    if (!pipeline || error) {
        qCWarning(lcVoice).noquote() << "no voice processing:" << (error ? error->message : "");
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return nullptr;
    }
    auto* processor = new ZQGstAudioProcessor(parent);
    processor->m_pipeline = pipeline;
    // Each lookup returns a reference of its own, which the destructor gives back separately from
    // the pipeline's.
    processor->m_far = gst_bin_get_by_name(GST_BIN(pipeline), "far");
    processor->m_near = gst_bin_get_by_name(GST_BIN(pipeline), "near");
    processor->m_out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcVoice).noquote() << "no voice processing: the pipeline does not start";
        // The processor already owns the pipeline and the three elements, so its destructor does
        // the whole clean-up.
        delete processor;
        return nullptr;
    }
    return processor;
}

ZQGstAudioProcessor::~ZQGstAudioProcessor() {
    if (m_pipeline) {
        // GStreamer wants an element in the NULL state before its last reference goes; this also
        // stops the streaming threads.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    for (GstElement* e : {m_far, m_near, m_out}) {
        if (e)
            gst_object_unref(e);
    }
}

// Copies the samples, so the caller's vector may change afterwards. The appsrc takes over the
// buffer, which is why it isn't released here. At two bytes a sample, 480 samples make 960 bytes
// lasting 10 ms.
void ZQGstAudioProcessor::push(GstElement* source, const QVector<qint16>& samples, qint64 pts) {
    GstBuffer* buffer = gst_buffer_new_memdup(samples.constData(), gsize(samples.size()) * 2);
    GST_BUFFER_PTS(buffer) = GstClockTime(pts);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(guint64(samples.size()), GST_SECOND, 48000);
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
}

void ZQGstAudioProcessor::played(const QVector<qint16>& samples) {
    if (!m_far || samples.isEmpty())
        return;
    push(m_far, samples, m_farPts);
    m_farPts += qint64(gst_util_uint64_scale(guint64(samples.size()), GST_SECOND, 48000));
}

// The result always has the length of the input, and it is silence whenever there is nothing to
// process or too little has come out.
QVector<qint16> ZQGstAudioProcessor::process(const QVector<qint16>& recorded) {
    QVector<qint16> out(recorded.size(), 0);
    if (!m_near || recorded.isEmpty())
        return out;
    // The speaker's frame of this tick is there first, as its echo comes later.
    if (m_farPts < m_nearPts)
        played(QVector<qint16>(recorded.size(), 0));
    push(m_near, recorded, m_nearPts);
    m_nearPts += qint64(gst_util_uint64_scale(guint64(recorded.size()), GST_SECOND, 48000));
    collect(kWaitMs);
    // A partial frame stays queued for the next call: with 300 of 480 samples there, this one
    // returns 480 zeros and keeps the 300.
    if (qsizetype(m_processed.size()) < recorded.size())
        return out; // the first frames are still on their way: silence
    // Takes the oldest samples first. The trimming afterwards also drops from the old end: with
    // frames of 480, a remainder of 1500 is cut to 1440.
    for (qint16& sample : out) {
        sample = m_processed.front();
        m_processed.pop_front();
    }
    // What is left over beyond a couple of frames would only add delay.
    while (qsizetype(m_processed.size()) > 3 * recorded.size())
        m_processed.pop_front();
    return out;
}

// Only the first pull may wait. Once a sample has come, the wait drops to zero and the loop just
// drains what is ready, ending at the first null.
void ZQGstAudioProcessor::collect(int waitMs) {
    GstClockTime wait = GstClockTime(waitMs) * GST_MSECOND;
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_out), wait)) {
        // The buffer belongs to the sample and is only borrowed, so releasing the sample is
        // enough, also when mapping fails.
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* samples = reinterpret_cast<const qint16*>(map.data);
            m_processed.insert(m_processed.end(), samples, samples + map.size / 2);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        wait = 0;
    }
}
