/*
 * Playback is a chain of one-shot timers: setImageURL reads the frames from a file, showFrame
 * displays one and books the next. Before new frames are loaded, stop breaks the chain and resets
 * the counters.
 */
#include "ZQMAnimatedImageView.h"

#include <QFile>
#include <algorithm>

namespace {

QString localPath(const QUrl& url) {
    // QFile reads resources by a colon path, so "qrc:/a.png" becomes ":/a.png".
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return {};
}

} // namespace

ZQMAnimatedImageView::ZQMAnimatedImageView(ZQTimerSource& timers, QWidget* parent)
    : ZQMImageView(Scaling::Fit, parent)
    , m_timers(timers) {}

ZQMAnimatedImageView::~ZQMAnimatedImageView() {
    stop();
}

void ZQMAnimatedImageView::setImageURL(const QUrl& url) {
    // A pending timer holds an index into the old frames, so it is cancelled before they are
    // replaced.
    stop();
    m_url = url;
    m_animation = ZQApngReader::Animation();
    const QString path = localPath(url);
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_animation = ZQApngReader::read(file.readAll());
    }
    if (m_animation.frames.isEmpty()) {
        setImage(QPixmap());
        return;
    }
    showFrame(0);
}

void ZQMAnimatedImageView::stop() {
    if (m_timer)
        m_timers.cancel(m_timer);
    m_timer = 0;
    m_frame = -1;
    m_playsDone = 0;
}

void ZQMAnimatedImageView::showFrame(int index) {
    m_timer = 0;
    m_frame = index;
    const ZQApngReader::Frame& frame = m_animation.frames.at(index);
    setImage(frame.image);
    if (m_animation.frames.size() < 2)
        return;
    int next = index + 1;
    if (next == m_animation.frames.size()) {
        // With plays at 2, the second pass ends here without a new timer and its last frame stays;
        // plays of 0 repeats without end.
        ++m_playsDone;
        if (m_animation.plays > 0 && m_playsDone >= m_animation.plays)
            return;
        next = 0;
    }
    m_timer = m_timers.start(this, std::max(frame.delayMs, MinimumDelayMs), false,
                             [this, next] { showFrame(next); });
}
