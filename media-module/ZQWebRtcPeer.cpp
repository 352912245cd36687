/*
 * Carries sound and pictures to or from a server through one webrtcbin. A peer made by publisher()
 * takes raw frames into appsrc elements whose encoders feed webrtcbin; makeOffer(), offerReady and
 * takeAnswer() settle its session. One made by receiver() is given takeOffer() and replies with
 * answerReady, and onPadAdded builds a decoder for each accepted stream, whose frames go to the
 * sinks. GStreamer calls back on its own threads with a pointer to Private, so the byte counters
 * there are atomic, the figures are locked, and results meant for the owner are queued to its
 * thread by toOwner().
 */
#include "ZQWebRtcPeer.h"

#include <QImage>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QVector>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

Q_DECLARE_LOGGING_CATEGORY(lcJanus)

namespace {

// The receiving jitter buffer: small, since lessons are conversations.
constexpr int kJitterMs = 50;
// checkCaps() runs at this interval and gives up on the first fruitless check beyond the limit,
// the 251st.
constexpr int kCapsWaitMs = 20;
constexpr int kCapsWaitLimit = 250; // 5 s

// Pictures go in as the encoder's own planes: the test pattern is drawn in
// them, and a camera's picture is converted once on its way in.
QString videoCaps(const ZQRtc::VideoEncoding& e) {
    // 640x480 at 15 pictures a second gives
    // "video/x-raw,format=I420,width=640,height=480,framerate=15/1". A rate of 0 is raised to 1,
    // since 0/1 means a variable rate to GStreamer.
    return QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1")
        .arg(e.size.width())
        .arg(e.size.height())
        .arg(qMax(1, e.frameRate));
}

// One thread per encoder: libvpx's threads wait for each other row by row,
// spinning, so on a busy machine a thread that is not scheduled holds the
// other up; with two, a 640x480 picture took a tenth of a second instead of
// two milliseconds and the queue before the encoder dropped most pictures.
QString videoBranch(const QString& name, const ZQRtc::VideoEncoding& e, int payload) {
    // The element names made from `name`, such as "highsrc" and "highenc", are looked up again by
    // publisher() and setEncoding(). The leaky queue throws out its oldest picture when full, so a
    // slow encoder costs pictures and not delay. The bitrate is turned from kilobits into bits
    // with a floor of 30 kbit/s, and key frames are at most two seconds apart: 30 pictures at 15 a
    // second. The closing "w." links the branch to webrtcbin.
    return QStringLiteral(
               "appsrc name=%1src is-live=true do-timestamp=true format=time caps=\"%2\" "
               "! queue max-size-buffers=2 leaky=downstream "
               "! vp8enc name=%1enc deadline=1 cpu-used=8 threads=1 end-usage=cbr "
               "target-bitrate=%3 keyframe-max-dist=%4 error-resilient=partitions "
               "! rtpvp8pay pt=%5 ! application/x-rtp,media=video,encoding-name=VP8,payload=%5 ! w. ")
        .arg(name, videoCaps(e))
        .arg(qMax(30, e.bitrateKbps) * 1000)
        .arg(qMax(1, e.frameRate) * 2)
        .arg(payload);
}

} // namespace

// What the peer and the GStreamer callbacks share. The callbacks hold a bare pointer to it, so it
// has to stay in place while they can run. Each element pointer owns one reference, given back in
// the destructor; in a receiver the three sources stay null, which makes pushAudio() and
// pushVideo() do nothing.
struct ZQWebRtcPeer::Private {
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    GstElement* audioSrc = nullptr;
    GstElement* highSrc = nullptr;
    GstElement* lowSrc = nullptr;
    ZQRtc::VideoEncoding high;
    std::optional<ZQRtc::VideoEncoding> low;
    bool publisher = false;
    Sinks sinks;
    QPointer<ZQWebRtcPeer> owner;
    // Set first thing in the destructor and read on the streaming threads, which then stop handing
    // out frames and results.
    std::atomic<bool> closing{false};
    // Filled by pad probes and emptied by whoever reports them, so these count the encoded bytes
    // since the last report. Only receivedTotal is never set back.
    std::atomic<qint64> highBytes{0};
    std::atomic<qint64> lowBytes{0};
    std::atomic<qint64> receivedAudioBytes{0};
    std::atomic<qint64> receivedVideoBytes{0};
    std::atomic<qint64> receivedTotal{0};
    // Guards `figures` and the two earlier counts, which readFigures() updates on another thread
    // than the one that asks.
    QMutex figuresMutex;
    Figures figures;
    qint64 lostBefore = 0;
    qint64 receivedBefore = 0;
    int capsWaits = 0;
    // Sound received, cut into the engine's frames; touched by one streaming thread.
    QVector<qint16> pendingSound;

    // Runs on the owner's thread, unless the peer is going.
    void toOwner(std::function<void(ZQWebRtcPeer&)> fn) {
        if (closing)
            return;
        QPointer<ZQWebRtcPeer> target = owner;
        if (!target)
            return;
        // Queued, so the caller's streaming thread never runs the owner's code. The peer may go
        // between queueing and running, hence the second look at it inside.
        QMetaObject::invokeMethod(
            target.data(),
            [target, fn = std::move(fn)] {
                if (target && !target->d->closing)
                    fn(*target);
            },
            Qt::QueuedConnection);
    }
};

namespace {

// Adds the size of each passing buffer to the counter given as user data; returning OK lets the
// buffer go on.
GstPadProbeReturn countBytes(GstPad*, GstPadProbeInfo* info, gpointer counter) {
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
        static_cast<std::atomic<qint64>*>(counter)->fetch_add(qint64(gst_buffer_get_size(buffer)));
    return GST_PAD_PROBE_OK;
}

void countOn(GstElement* bin, const char* element, std::atomic<qint64>* counter) {
    // A name that is not in the bin is passed over, which is how "lowenc" is treated when there is
    // no low stream. The probe sits on the encoder's output, so encoded bytes are counted and not
    // raw ones.
    GstElement* e = gst_bin_get_by_name(GST_BIN(bin), element);
    if (!e)
        return;
    GstPad* pad = gst_element_get_static_pad(e, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBytes, counter, nullptr);
    gst_object_unref(pad);
    gst_object_unref(e);
}

QString sdpText(GstWebRTCSessionDescription* description) {
    gchar* text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    return sdp;
}

// Gives null for text that does not parse or has no media section, as there would be nothing to
// negotiate. Otherwise the description owns the message, and the caller frees the description.
GstWebRTCSessionDescription* parseSdp(const QString& sdp, GstWebRTCSDPType type) {
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK || !message)
        return nullptr;
    if (gst_sdp_message_medias_len(message) == 0) {
        gst_sdp_message_free(message);
        return nullptr;
    }
    return gst_webrtc_session_description_new(type, message);
}

void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    // The string belongs to the signal, so it is copied before the call is queued to the owner's
    // thread.
    const QString text = QString::fromUtf8(candidate);
    static_cast<ZQWebRtcPeer::Private*>(static_cast<void*>(data))->toOwner([mline, text](ZQWebRtcPeer& peer) {
        emit peer.candidate(int(mline), text);
    });
}

void onGatheringState(GstElement* webrtc, GParamSpec*, gpointer data) {
    // The notification does not carry the new value, so it is read back; states other than
    // complete are ignored.
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
        static_cast<ZQWebRtcPeer::Private*>(static_cast<void*>(data))->toOwner([](ZQWebRtcPeer& peer) {
            emit peer.gatheringDone();
        });
}

// No port mapping requests on the local network, no STUN: the server's own
// candidates are enough.
void quietIce(GstElement* webrtc) {
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    // Which properties exist depends on the ICE implementation, and GObject warns about unknown
    // ones, so each is looked up first. Both objects are fetched with a reference that is given
    // back.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
        GObject* agent = nullptr;
        g_object_get(ice, "agent", &agent, nullptr);
        if (agent) {
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
                g_object_set(agent, "upnp", FALSE, nullptr);
            g_object_unref(agent);
        }
    }
    g_object_unref(ice);
}

// Runs for each decoded piece of sound. Pieces need not match the engine's frame size, so samples
// gather in pendingSound and leave in whole frames; the remainder waits for the next piece.
GstFlowReturn audioSample(GstAppSink* sink, gpointer data) {
    auto* d = static_cast<ZQWebRtcPeer::Private*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const auto* samples = reinterpret_cast<const qint16*>(map.data);
        // The mapped size is in bytes and a sample has two. The samples are copied, because the
        // memory is only valid until the unmap.
        d->pendingSound.append(QVector<qint16>(samples, samples + map.size / 2));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    while (d->pendingSound.size() >= ZQRtc::AudioFrameSamples && !d->closing) {
        ZQRtc::AudioFrame frame;
        frame.samples = d->pendingSound.mid(0, ZQRtc::AudioFrameSamples);
        d->pendingSound.remove(0, ZQRtc::AudioFrameSamples);
        // The first frame cut carries all bytes received since the last one. Were a frame 480
        // samples, a piece of 960 would give two frames, the second with only what arrived in
        // between.
        frame.encodedBytes = int(d->receivedAudioBytes.exchange(0));
        if (d->sinks.audio)
            d->sinks.audio(frame);
    }
    return GST_FLOW_OK;
}

GstFlowReturn videoSample(GstAppSink* sink, gpointer data) {
    auto* d = static_cast<ZQWebRtcPeer::Private*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    // The decoder's planes, copied once out of its buffer: views turn them
    // into colours at their own size when they paint.
    GstVideoInfo info;
    // The buffer and its caps belong to the sample, which is therefore released last.
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoFrame frame;
    // The order matters: the caps fill `info`, the format test makes sure that there are three
    // planes, and only then is the frame mapped. Anything else is dropped without stopping the
    // stream.
    if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420 &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        if (!d->closing) {
            ZQRtc::VideoPacket packet;
            packet.stream = d->sinks.stream;
            const auto plane = [&frame](int i) { return static_cast<const uchar*>(frame.data[i]); };
            // The strides go along because the decoder may pad its rows beyond the picture's
            // width.
            packet.picture = ZQRtcVideoFrame::fromI420(
                QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)), plane(0),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), plane(1), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1),
                plane(2), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 2));
            packet.size = packet.picture.size();
            // Bytes of pictures that the app sink dropped are still in the counter and are added
            // to the next one delivered.
            packet.encodedBytes = int(d->receivedVideoBytes.exchange(0));
            if (d->sinks.video && !packet.picture.isNull())
                d->sinks.video(packet);
        }
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// A stream of the other user arrived: decode it into an app sink.
void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* d = static_cast<ZQWebRtcPeer::Private*>(data);
    // webrtcbin also announces its own sink pads here; only source pads carry received media.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || d->closing)
        return;
    // A pad without settled caps yet is asked what it could carry instead. Either way the caps
    // come with a reference, released below.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    // Copied, because the strings belong to the caps. A missing field gives an empty array, which
    // matches neither accepted kind.
    const QByteArray media = gst_structure_get_string(s, "media");
    const QByteArray encoding = QByteArray(gst_structure_get_string(s, "encoding-name")).toUpper();
    gst_caps_unref(caps);
    const bool audio = media == "audio" && encoding == "OPUS";
    const bool video = media == "video" && encoding == "VP8";
    if (!audio && !video) {
        qCWarning(lcJanus).noquote() << "a stream of" << media << encoding << "is not taken";
        return;
    }
    // A lost packet spoils the pictures up to the next key frame: the sender
    // is asked for one at once, and spoiled pictures are not shown.
    const char* description =
        audio ? "queue ! rtpopusdepay ! opusdec plc=true ! audioconvert ! audioresample "
                "! audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1 "
                "! appsink name=sink sync=false"
              : "queue ! rtpvp8depay request-keyframe=true wait-for-keyframe=true ! vp8dec "
                "! video/x-raw,format=I420 ! appsink name=sink sync=false max-buffers=2 drop=true";
    // TRUE makes the bin expose the queue's unlinked input as its own pad called "sink", which is
    // linked further down. The app sink inside has the same name, but it is an element and is
    // looked up as one.
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (!bin) {
        qCWarning(lcJanus).noquote() << "cannot decode a stream:" << (error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = audio ? audioSample : videoSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, d, nullptr);
    gst_object_unref(sink);
    // Two probes on the same packets: the first counter is emptied with each delivered frame, the
    // second keeps the running total for receivedBytes(). Counting happens before depayloading, so
    // RTP headers are included.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBytes,
                      audio ? &d->receivedAudioBytes : &d->receivedVideoBytes, nullptr);
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBytes, &d->receivedTotal, nullptr);
    // The bin joins the pipeline first, since pads can only be linked within a common parent. A
    // new element does not take over the running pipeline's state by itself, so it is brought up
    // to it before data can flow in.
    gst_bin_add(GST_BIN(d->pipeline), bin);
    gst_element_sync_state_with_parent(bin);
    GstPad* sinkPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

bool everyInputHasCaps(GstElement* webrtc) {
    bool all = true;
    // Without this a webrtcbin that has no inputs at all would count as ready.
    bool any = false;
    GstIterator* pads = gst_element_iterate_sink_pads(webrtc);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        auto* pad = GST_PAD(g_value_get_object(&item));
        any = true;
        all = all && gst_pad_has_current_caps(pad);
        // Drops the reference to the pad held by the value, so that it can take the next one.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    return any && all;
}

// Reads webrtcbin's statistics into the peer's figures: the round trip the
// server's reports give, and the share of packets lost since the last reading.
void readFigures(GstPromise* promise, gpointer data) {
    auto* d = static_cast<ZQWebRtcPeer::Private*>(data);
    // Runs when the promise has settled, so the wait returns at once. An interrupted or expired
    // promise has no figures to read.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED || d->closing) {
        gst_promise_unref(promise);
        return;
    }
    const GstStructure* reply = gst_promise_get_reply(promise);
    std::optional<int> rtt;
    qint64 lost = 0;
    qint64 received = 0;
    bool inbound = false;
    const int count = reply ? gst_structure_n_fields(reply) : 0;
    for (int i = 0; i < count; ++i) {
        const GValue* value = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
        // The reply holds one nested structure for each statistic; fields of another kind are
        // skipped.
        if (!GST_VALUE_HOLDS_STRUCTURE(value))
            continue;
        const GstStructure* stats = gst_value_get_structure(value);
        GstWebRTCStatsType type;
        if (!gst_structure_get(stats, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
            continue;
        double seconds = 0;
        if ((type == GST_WEBRTC_STATS_REMOTE_INBOUND_RTP || type == GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP) &&
            gst_structure_get_double(stats, "round-trip-time", &seconds) && seconds > 0)
            rtt = qMax(rtt.value_or(0), qMax(1, int(seconds * 1000 + 0.5)));
        if (type == GST_WEBRTC_STATS_INBOUND_RTP) {
            gint64 l = 0;
            guint64 r = 0;
            // The lost count may be negative, since duplicates count as received; such a stream
            // adds nothing.
            if (gst_structure_get_int64(stats, "packets-lost", &l))
                lost += qMax<gint64>(0, l);
            if (gst_structure_get_uint64(stats, "packets-received", &r))
                received += qint64(r);
            inbound = true;
        }
    }
    // The reply belongs to the promise, so everything needed has been copied into plain numbers by
    // now.
    gst_promise_unref(promise);
    QMutexLocker locker(&d->figuresMutex);
    // A reading without a round trip leaves the last known one standing.
    if (rtt)
        d->figures.rttMs = rtt;
    if (inbound) {
        // webrtcbin counts from the start, so the previous totals are taken off. If lost goes from
        // 10 to 13 and received from 1000 to 1097, 3 of 100 were lost, which is 3 percent. Totals
        // that went down count as no change.
        const qint64 newLost = qMax<qint64>(0, lost - d->lostBefore);
        const qint64 newReceived = qMax<qint64>(0, received - d->receivedBefore);
        d->lostBefore = lost;
        d->receivedBefore = received;
        // With no packets since the last reading the old percentage stays, which also avoids
        // dividing by zero.
        if (newLost + newReceived > 0)
            d->figures.lossPercent = int(newLost * 100 / (newLost + newReceived));
    }
}

bool ensureGstreamer(QString* why) {
    // Tried once per process: the static keeps the outcome, so a failed start is not tried again.
    static const bool ready = [] { return gst_init_check(nullptr, nullptr, nullptr) == TRUE; }();
    if (!ready && why)
        *why = QStringLiteral("GStreamer cannot start");
    return ready;
}

} // namespace

// Does not start anything: publisher() and receiver() fill in Private first and call start()
// afterwards.
ZQWebRtcPeer::ZQWebRtcPeer(std::unique_ptr<Private> p, ZQTimerSource& timers)
    : d(std::move(p))
    , m_capsWait(timers, this) {
    d->owner = this;
}

void ZQWebRtcPeer::checkCaps() {
    // An offer made before the encoders have announced their formats would lack the details of the
    // streams, so it waits until each input has caps.
    if (!everyInputHasCaps(d->webrtc)) {
        if (++d->capsWaits > kCapsWaitLimit) {
            m_capsWait.stop();
            emit failed(QStringLiteral("the streams never started"));
        }
        return;
    }
    // Stopped before the offer is asked for, so that one makeOffer() does not lead to several
    // offers.
    m_capsWait.stop();
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* d = static_cast<Private*>(data);
            // The reply belongs to the promise; gst_structure_get() takes a copy of the offer,
            // which therefore outlives the unref and has to be freed here.
            const GstStructure* reply = gst_promise_get_reply(promise);
            GstWebRTCSessionDescription* offer = nullptr;
            if (reply)
                gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
            gst_promise_unref(promise);
            if (!offer) {
                d->toOwner([](ZQWebRtcPeer& p) { emit p.failed(QStringLiteral("no offer was made")); });
                return;
            }
            // The offer becomes the local description before the owner hears of it. This is also
            // what sets webrtcbin gathering candidates.
            g_signal_emit_by_name(d->webrtc, "set-local-description", offer, nullptr);
            const QString sdp = sdpText(offer);
            gst_webrtc_session_description_free(offer);
            d->toOwner([sdp](ZQWebRtcPeer& p) { emit p.offerReady(sdp); });
        },
        d.get(), nullptr);
    g_signal_emit_by_name(d->webrtc, "create-offer", nullptr, promise);
}

ZQWebRtcPeer::~ZQWebRtcPeer() {
    // Comes first, so callbacks still running from here on hand nothing more to the owner or the
    // sinks.
    d->closing = true;
    m_capsWait.stop();
    // Matching by the data pointer removes the handlers that start() connected, without keeping
    // their ids.
    if (d->webrtc)
        g_signal_handlers_disconnect_matched(d->webrtc, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d.get());
    if (d->pipeline) {
        // Going to NULL stops the streaming threads, which use Private; it is freed only after
        // this body.
        gst_element_set_state(d->pipeline, GST_STATE_NULL);
        gst_object_unref(d->pipeline);
    }
    for (GstElement* e : {d->webrtc, d->audioSrc, d->highSrc, d->lowSrc}) {
        if (e)
            gst_object_unref(e);
    }
}

void ZQWebRtcPeer::start() {
    // Max bundle puts all media on one transport. The latency is the jitter buffer's, in
    // milliseconds.
    g_object_set(d->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", kJitterMs,
                 nullptr);
    quietIce(d->webrtc);
    // The handlers are connected before the pipeline plays, so that early candidates and pads are
    // not missed.
    g_signal_connect(d->webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), d.get());
    g_signal_connect(d->webrtc, "notify::ice-gathering-state", G_CALLBACK(onGatheringState), d.get());
    if (!d->publisher)
        g_signal_connect(d->webrtc, "pad-added", G_CALLBACK(onPadAdded), d.get());
    gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
}

std::unique_ptr<ZQWebRtcPeer> ZQWebRtcPeer::publisher(const ZQRtc::VideoEncoding& high,
                                                      const std::optional<ZQRtc::VideoEncoding>& low,
                                                      QString* why, ZQTimerSource& timers) {
    if (!ensureGstreamer(why))
        return nullptr;
    QString description = QStringLiteral(
        "webrtcbin name=w "
        "appsrc name=audiosrc is-live=true do-timestamp=true format=time "
        "caps=\"audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1\" "
        "! queue ! audioconvert ! opusenc bitrate=32000 frame-size=20 "
        "! rtpopuspay pt=111 ! application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! w. ");
    // The payload types, 111 for sound, 96 for high and 98 for low, have to differ, as the streams
    // share one transport.
    description += videoBranch(QStringLiteral("high"), high, 96);
    if (low)
        description += videoBranch(QStringLiteral("low"), *low, 98);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        if (why)
            *why = QStringLiteral("cannot make the sending pipeline: %1")
                       .arg(QString::fromUtf8(error ? error->message : ""));
        g_clear_error(&error);
        return nullptr;
    }
    // The parser can return a pipeline and still set an error for something it got over, so the
    // error is released here too.
    g_clear_error(&error);
    auto d = std::make_unique<Private>();
    d->publisher = true;
    d->pipeline = pipeline;
    // Each lookup by name returns a reference of its own, next to the pipeline's.
    d->webrtc = gst_bin_get_by_name(GST_BIN(pipeline), "w");
    d->audioSrc = gst_bin_get_by_name(GST_BIN(pipeline), "audiosrc");
    d->highSrc = gst_bin_get_by_name(GST_BIN(pipeline), "highsrc");
    d->lowSrc = low ? gst_bin_get_by_name(GST_BIN(pipeline), "lowsrc") : nullptr;
    d->high = high;
    d->low = low;
    countOn(pipeline, "highenc", &d->highBytes);
    countOn(pipeline, "lowenc", &d->lowBytes);
    std::unique_ptr<ZQWebRtcPeer> peer(new ZQWebRtcPeer(std::move(d), timers));
    // The pipeline must be running before the first buffers go in. These make the encoders put out
    // data and so give webrtcbin's inputs the caps that checkCaps() waits for, even when no
    // microphone or camera has delivered yet.
    peer->start();
    // Every input gets its format at once: silence and a black picture.
    peer->pushAudio(QVector<qint16>(ZQRtc::AudioFrameSamples, 0));
    QImage black(high.size, QImage::Format_RGB32);
    black.fill(Qt::black);
    peer->pushVideo(black, ZQRtc::StreamType::High);
    if (low)
        peer->pushVideo(black.scaled(low->size), ZQRtc::StreamType::Low);
    return peer;
}

std::unique_ptr<ZQWebRtcPeer> ZQWebRtcPeer::receiver(Sinks sinks, QString* why, ZQTimerSource& timers) {
    if (!ensureGstreamer(why))
        return nullptr;
    GstElement* webrtc = gst_element_factory_make("webrtcbin", "w");
    if (!webrtc) {
        if (why)
            *why = QStringLiteral("cannot make the receiving pipeline: no webrtcbin");
        return nullptr;
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    gst_bin_add(GST_BIN(pipeline), webrtc);
    auto d = std::make_unique<Private>();
    d->pipeline = pipeline;
    // gst_bin_add() took over the new element's floating reference. A further one is taken so that
    // the destructor can release it just as it does a publisher's.
    d->webrtc = GST_ELEMENT(gst_object_ref(webrtc));
    d->sinks = std::move(sinks);
    std::unique_ptr<ZQWebRtcPeer> peer(new ZQWebRtcPeer(std::move(d), timers));
    peer->start();
    return peer;
}

void ZQWebRtcPeer::makeOffer() {
    // Each offer gets the full waiting time, whatever an earlier one used up.
    d->capsWaits = 0;
    m_capsWait.start(kCapsWaitMs, true, [this] { checkCaps(); });
}

void ZQWebRtcPeer::takeAnswer(const QString& sdp) {
    GstWebRTCSessionDescription* answer = parseSdp(sdp, GST_WEBRTC_SDP_TYPE_ANSWER);
    if (!answer) {
        emit failed(QStringLiteral("the server's answer is no session description"));
        return;
    }
    // No promise is passed, so the outcome is not waited for. The description stays ours and is
    // freed after the call.
    g_signal_emit_by_name(d->webrtc, "set-remote-description", answer, nullptr);
    gst_webrtc_session_description_free(answer);
}

void ZQWebRtcPeer::takeOffer(const QString& sdp) {
    GstWebRTCSessionDescription* offer = parseSdp(sdp, GST_WEBRTC_SDP_TYPE_OFFER);
    if (!offer) {
        emit failed(QStringLiteral("the server's offer is no session description"));
        return;
    }
    // Answering takes three steps on webrtcbin's side: set the remote offer, create the answer,
    // set it as the local description. Each begins in the callback of the one before, because an
    // answer can only be made once the offer is in place. The owner then gets answerReady, or
    // failed if no answer came.
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* d = static_cast<Private*>(data);
            gst_promise_unref(promise);
            GstPromise* answered = gst_promise_new_with_change_func(
                [](GstPromise* promise, gpointer data) {
                    auto* d = static_cast<Private*>(data);
                    const GstStructure* reply = gst_promise_get_reply(promise);
                    GstWebRTCSessionDescription* answer = nullptr;
                    if (reply)
                        gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer,
                                          nullptr);
                    gst_promise_unref(promise);
                    if (!answer) {
                        d->toOwner([](ZQWebRtcPeer& p) {
                            emit p.failed(QStringLiteral("the server's offer cannot be answered"));
                        });
                        return;
                    }
                    // Set locally before the text is sent to the owner, so that this side is ready
                    // when the server gets the answer.
                    g_signal_emit_by_name(d->webrtc, "set-local-description", answer, nullptr);
                    const QString sdp = sdpText(answer);
                    gst_webrtc_session_description_free(answer);
                    d->toOwner([sdp](ZQWebRtcPeer& p) { emit p.answerReady(sdp); });
                },
                d, nullptr);
            g_signal_emit_by_name(d->webrtc, "create-answer", nullptr, answered);
        },
        d.get(), nullptr);
    g_signal_emit_by_name(d->webrtc, "set-remote-description", offer, promise);
    gst_webrtc_session_description_free(offer);
}

void ZQWebRtcPeer::pushAudio(const QVector<qint16>& samples) {
    if (!d->audioSrc || samples.isEmpty())
        return;
    // The samples are copied, so the caller may reuse its own at once; 480 samples make a buffer
    // of 960 bytes. The push takes over the buffer, and the source stamps it with the time.
    GstBuffer* buffer = gst_buffer_new_memdup(samples.constData(), gsize(samples.size()) * 2);
    gst_app_src_push_buffer(GST_APP_SRC(d->audioSrc), buffer);
}

// Returns the encoded bytes this stream has put out since the last call, not the size of this
// picture, which is encoded later on another thread. Without such a stream, or with a null frame,
// the result is 0 and the counter is left alone.
int ZQWebRtcPeer::pushVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream) {
    const bool low = stream == ZQRtc::StreamType::Low;
    GstElement* src = low ? d->lowSrc : d->highSrc;
    if (!src || frame.isNull())
        return 0;
    // The low source exists only if a low encoding was given, so past the check above the
    // dereference holds.
    const ZQRtc::VideoEncoding& encoding = low ? *d->low : d->high;
    ZQRtcVideoFrame planar = frame;
    // The picture must match the size in the source's caps. Planes of that size go through
    // untouched; anything else becomes an image, is scaled if still needed without keeping its
    // proportions, and is converted to I420.
    if (!frame.isPlanar() || frame.size() != encoding.size) {
        QImage image = frame.toImage(encoding.size);
        if (image.size() != encoding.size)
            image = image.scaled(encoding.size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        planar = ZQRtcVideoFrame::toI420(image);
    }
    // The planes travel without a copy; the buffer holds a reference. Rows
    // are packed, which the meta tells the encoder.
    auto* planes = new QByteArray(planar.planes());
    // GStreamer frees the memory when the last user is done, possibly on another thread; until
    // then the QByteArray on the heap keeps the planes alive through its reference count.
    GstBuffer* buffer = gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, const_cast<char*>(planes->constData()), gsize(planes->size()), 0,
        gsize(planes->size()), planes, [](gpointer p) { delete static_cast<QByteArray*>(p); });
    const int width = encoding.size.width();
    const int height = encoding.size.height();
    // Chroma has half the size, rounded up. For 5x3 the Y plane takes 15 bytes and U takes 3x2, so
    // the offsets are 0, 15 and 21 and the strides 5, 3 and 3. GStreamer would otherwise assume
    // rows padded to four bytes.
    const int chromaWidth = (width + 1) / 2;
    gsize offsets[GST_VIDEO_MAX_PLANES] = {0, gsize(width) * gsize(height),
                                           gsize(width) * gsize(height) +
                                               gsize(chromaWidth) * gsize((height + 1) / 2)};
    gint strides[GST_VIDEO_MAX_PLANES] = {width, chromaWidth, chromaWidth};
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_I420, guint(width),
                                   guint(height), 3, offsets, strides);
    gst_app_src_push_buffer(GST_APP_SRC(src), buffer);
    return int((low ? d->lowBytes : d->highBytes).exchange(0));
}

void ZQWebRtcPeer::setEncoding(const ZQRtc::VideoEncoding& high,
                               const std::optional<ZQRtc::VideoEncoding>& low) {
    if (!d->publisher)
        return;
    // Changes one running branch in place: new caps for the pictures that follow and a new target
    // for the encoder, with the same floor of 30 kbit/s as in videoBranch(). The source keeps its
    // own reference to the caps.
    const auto apply = [this](GstElement* src, const char* encoder, const ZQRtc::VideoEncoding& e) {
        if (!src)
            return;
        GstCaps* caps = gst_caps_from_string(videoCaps(e).toUtf8().constData());
        gst_app_src_set_caps(GST_APP_SRC(src), caps);
        gst_caps_unref(caps);
        if (GstElement* enc = gst_bin_get_by_name(GST_BIN(d->pipeline), encoder)) {
            g_object_set(enc, "target-bitrate", qMax(30, e.bitrateKbps) * 1000, nullptr);
            gst_object_unref(enc);
        }
    };
    // Stored too, because pushVideo() scales to this size and its buffers must agree with the new
    // caps.
    d->high = high;
    apply(d->highSrc, "highenc", high);
    // The low stream is changed only if it was there from the start and is still wanted; one can
    // be neither added nor removed here.
    if (low && d->low) {
        d->low = low;
        apply(d->lowSrc, "lowenc", *low);
    }
}

qint64 ZQWebRtcPeer::receivedBytes() const {
    // Sound and pictures together since the peer began, RTP headers included.
    return d->receivedTotal;
}

ZQWebRtcPeer::Figures ZQWebRtcPeer::figures() {
    // The answer comes on webrtcbin's own thread; nothing here waits for it.
    g_signal_emit_by_name(d->webrtc, "get-stats", nullptr,
                          gst_promise_new_with_change_func(readFigures, d.get(), nullptr));
    // What is returned comes from answers that have already arrived, so it usually lags one call
    // behind, and the first call may find nothing measured.
    QMutexLocker locker(&d->figuresMutex);
    return d->figures;
}
