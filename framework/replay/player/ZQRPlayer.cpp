#include "ZQRPlayer.h"

#include "platform/media/ZQMediaModule.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QLoggingCategory>
#include <QWidget>
#include <cmath>

Q_LOGGING_CATEGORY(lcReplayPlayer, "tandeo.replay.player")

ZQRPlayer::MediaPlayerMaker ZQRPlayer::moduleMediaPlayers() {
    return []() -> std::unique_ptr<ZQRMediaPlayer> {
        auto* factory = ZQMediaModule::shared().part<ZQRMediaPlayer::Factory>();
        return factory ? factory->makePlayer() : nullptr;
    };
}

ZQRPlayer::ZQRPlayer(const QString& text, QWidget* view, bool isNeedRender, bool isLocal,
                     MediaPlayerMaker maker, QObject* parent)
    : QObject(parent)
    , m_maker(std::move(maker))
    , m_displayView(view) {
    if (text.isEmpty()) {
        // Reported to the node as soon as it takes the player.
        m_playerState = Failed;
    } else {
        m_url = isLocal ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
        if (!m_url.isValid() || m_url.isRelative())
            m_url.clear();
    }
    ready(isNeedRender);
}

ZQRPlayer::~ZQRPlayer() {
    if (m_itemObserved)
        removeObserver();
    if (m_player)
        m_player->disconnect(this);
}

void ZQRPlayer::ready(bool isNeedRender) {
    m_isNeedRender = isNeedRender;
    makePlayer(isNeedRender);
}

void ZQRPlayer::makePlayer(bool isNeedRender) {
    if (m_url.isEmpty())
        return;
    m_player = m_maker ? m_maker() : nullptr;
    if (!m_player) {
        // Without the media module nothing can play; the screen is told so
        // rather than waiting for a stream that never comes.
        showLog(QStringLiteral("no media player"));
        m_playerState = Failed;
        return;
    }
    // A player that comes on a reload starts over.
    if (m_playerState == Failed)
        setPlayerState(None);
    if (m_timeTraced)
        connect(m_player.get(), &ZQRMediaPlayer::positionChanged, this, &ZQRPlayer::playerConsumeTime);
    connect(m_player.get(), &ZQRMediaPlayer::statusChanged, this, &ZQRPlayer::mediaStatusChanged);
    connect(m_player.get(), &ZQRMediaPlayer::durationChanged, this, [this] {
        if (m_itemObserved && !m_itemReady)
            itemReadyIfKnown();
    });
    connect(m_player.get(), &ZQRMediaPlayer::failed, this, &ZQRPlayer::itemFailed);
    if (m_displayView && isNeedRender) {
        m_playerLayer = new ZQRtcVideoWidget(m_displayView);
        m_playerLayer->setGeometry(m_displayView->rect());
        m_playerLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_playerLayer->show();
        m_player->setFrameSink([this, layer = m_playerLayer](const QImage& frame, qint64 timeMsec) {
            m_lastFrameTimeMsec = timeMsec;
            if (layer)
                layer->renderVideoFrame(frame, ZQRtcVideoRenderTarget::Hidden);
        });
    }
    setPlayerItem(m_url);
}

void ZQRPlayer::setPlayerItem(const QUrl& url) {
    if (m_itemObserved)
        removeObserver();
    m_player->setSource(url);
    if (m_player->hasSource())
        addObserver();
}

void ZQRPlayer::removeObserver() {
    m_itemObserved = false;
    m_itemReady = false;
    m_itemFailed = false;
    m_loadedWithoutLength = false;
    setPlayerState(None);
}

void ZQRPlayer::addObserver() {
    m_itemObserved = true;
    m_itemReady = false;
    m_itemFailed = false;
    m_loadedWithoutLength = false;
    // A player that knows its stream at once (a file it has read) says so now.
    mediaStatusChanged(m_player->status());
}

void ZQRPlayer::setDelegate(ZQRPlayerDelegate* delegate) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = !m_delegateObject.isNull();
    if (delegate)
        setPlayerState(m_playerState);
}

ZQRPlayerDelegate* ZQRPlayer::delegate() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void ZQRPlayer::setPlayerState(uint state) {
    m_playerState = state;
    if (!delegate())
        return;
    // Reports go through the event loop; a delegate object that is gone by
    // then hears nothing, nor does any other once the player is gone.
    QObject* context = m_delegateIsObject ? m_delegateObject.data() : this;
    ZQRPlayerDelegate* target = m_delegate;
    ZQMainThread::post(context, [target, state] { target->playerStateChanged(state); });
}

void ZQRPlayer::play() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_playInProgress = true;
    if (m_player && m_playerState != Failed)
        m_player->play();
}

void ZQRPlayer::pause() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_playInProgress = false;
    if (m_player)
        m_player->pause();
}

void ZQRPlayer::pauseForSeeking() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_player)
        m_player->pause();
    if (!hasItem() && delegate())
        setPlayerState(m_playerState);
}

void ZQRPlayer::playAfterSeeking() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_player)
        m_player->play();
}

void ZQRPlayer::pauseForWaiting() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_player)
        m_player->pause();
}

void ZQRPlayer::playAfterWaiting() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_player)
        m_player->play();
}

void ZQRPlayer::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_playInProgress = false;
    setPlayerState(Finished);
    if (m_player)
        m_player->setPosition(0);
}

void ZQRPlayer::playerModeByTime(qint64 targetMsec) {
    uint mode = Normal;
    if (m_playInProgress && targetMsec != m_currentTimeMsec)
        mode = m_currentTimeMsec < targetMsec ? AfterForwardSeek : AfterBackwardSeek;
    m_playerMode = mode;
    // One millisecond short of the target on the side the seek comes from:
    // the next accepted time always differs and moves the seek's way.
    m_currentTimeMsec = m_currentTimeMsec < targetMsec ? targetMsec - 1 : targetMsec + 1;
}

void ZQRPlayer::seekTo(double fraction) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_playerMode = Seeking;
    const qint64 seconds = qint64(std::trunc(double(float(duration() / 1000)) * fraction));
    if (hasItem())
        playerModeByTime(seconds * 1000);
    else
        m_playerMode = Normal;
    if (m_player)
        m_player->setPosition(seconds * 1000);
}

void ZQRPlayer::seekToTime(qint64 seconds) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_playerMode = Seeking;
    showLog(QStringLiteral("快进到 %1 ").arg(seconds));
    if (hasItem()) {
        playerModeByTime(seconds * 1000);
    } else {
        m_playerMode = Normal;
        setCurrentTimeMsec(0);
    }
    if (m_player)
        m_player->setPosition(seconds * 1000);
}

void ZQRPlayer::sychronizeToTime(qint64 seconds) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    showLog(QStringLiteral("同步到 %1 ").arg(seconds));
    // A correction against a seek still under way is dropped by the filter.
    setCurrentTimeMsec(hasItem() ? seconds * 1000 : 0);
    if (m_player)
        m_player->setPosition(seconds * 1000);
}

qint64 ZQRPlayer::currentTime() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_currentTimeMsec / 1000;
}

qint64 ZQRPlayer::currentTimeMSecond() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_currentTimeMsec;
}

qint64 ZQRPlayer::currentItemTimeMSecond() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const qint64 msec = hasItem() ? m_player->position() / 1000 * 1000 : 0;
    showLog(QStringLiteral("Time pass %1").arg(msec));
    return msec;
}

qint64 ZQRPlayer::itemDurationSeconds() const {
    if (!hasItem())
        return 0;
    return qint64(float(double(m_player->duration()) / 1000.0));
}

qint64 ZQRPlayer::duration() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return itemDurationSeconds() * 1000;
}

void ZQRPlayer::addTimeTrace() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_timeTraced)
        return;
    // Kept for a media player made later, on a reload.
    m_timeTraced = true;
    if (m_player)
        connect(m_player.get(), &ZQRMediaPlayer::positionChanged, this, &ZQRPlayer::playerConsumeTime);
}

void ZQRPlayer::playerConsumeTime(qint64 msec) {
    const qint64 second = msec / 1000;
    if (second * 1000 > duration() || second == m_lastTracedSecond)
        return;
    m_lastTracedSecond = second;
    setCurrentTimeMsec(second * 1000);
}

void ZQRPlayer::playerReload() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_player) {
        setPlayerItem(m_url);
        return;
    }
    // The media module may have come meanwhile; if not, the failure stands
    // and is told again, so the screen does not wait for a stream.
    makePlayer(m_isNeedRender);
    if (!m_player)
        setPlayerState(m_playerState);
}

void ZQRPlayer::refreshRenderView(const QRectF& rect) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QRect frame = rect.toRect();
    if (m_playerLayer && m_playerLayer->geometry() != frame)
        m_playerLayer->setGeometry(frame);
}

uint ZQRPlayer::currentState() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_playInProgress)
        return m_playerState;
    if (m_playerState == Failed)
        return Failed;
    const auto status = m_player ? m_player->status() : ZQRMediaPlayer::Status::NoMedia;
    const bool likely =
        status == ZQRMediaPlayer::Status::Loaded || status == ZQRMediaPlayer::Status::Buffered;
    return m_itemReady && likely ? Playable : Buffering;
}

void ZQRPlayer::setCurrentTimeMsec(qint64 msec) {
    if (msec == m_currentTimeMsec || m_playerMode == Seeking)
        return;
    if (m_playerMode == AfterForwardSeek && msec < m_currentTimeMsec) {
        showLog(QStringLiteral("快进, 时间无效: %1 -> %2").arg(msec).arg(m_currentTimeMsec));
        return;
    }
    if (m_playerMode == AfterBackwardSeek && msec > m_currentTimeMsec) {
        showLog(QStringLiteral("快退, 时间无效: %1 -> %2").arg(msec).arg(m_currentTimeMsec));
        return;
    }
    m_currentTimeMsec = msec;
    m_playerMode = Normal;
    showLog(QStringLiteral("Time pass %1").arg(msec));
    if (ZQRPlayerDelegate* target = delegate())
        target->playerConsume(msec / 1000, itemDurationSeconds(), msec);
}

bool ZQRPlayer::hasItem() const {
    return m_player && m_itemObserved;
}

void ZQRPlayer::mediaStatusChanged(ZQRMediaPlayer::Status status) {
    using Status = ZQRMediaPlayer::Status;
    if (status == Status::Stalled)
        showLog(QStringLiteral("playbackStalled"));
    if (!m_itemObserved || m_itemFailed)
        return;
    switch (status) {
    case Status::Invalid:
        itemFailed(QString());
        return;
    case Status::EndOfMedia:
        videoPlayDidEnd();
        return;
    case Status::Loaded:
    case Status::Buffering:
    case Status::Buffered:
        if (!m_itemReady) {
            // A stream may tell its length just after it has loaded; one of
            // unknown length (a live recording) never does. What it says
            // after having loaded without one goes on with length 0.
            const bool lengthUnknown = m_loadedWithoutLength;
            if (status == Status::Loaded && m_player->duration() <= 0)
                m_loadedWithoutLength = true;
            itemReadyIfKnown(lengthUnknown);
            return;
        }
        // Whether it keeps up: every change is reported, even a repeat. Qt's
        // GStreamer back end never says Stalled: a buffer that runs dry while
        // playing shows as Buffering (at 0 %), and as Buffered once full again.
        setPlayerState(status == Status::Buffering ? Buffering : Playable);
        return;
    case Status::Stalled:
        // The buffer ran dry.
        if (m_itemReady)
            setPlayerState(Buffering);
        return;
    case Status::NoMedia:
    case Status::Loading:
        return;
    }
}

void ZQRPlayer::itemReadyIfKnown(bool lengthUnknown) {
    using Status = ZQRMediaPlayer::Status;
    const Status status = m_player->status();
    const bool loaded = status == Status::Loaded || status == Status::Buffering || status == Status::Buffered;
    // The item counts as ready once its length is known too: the node hears
    // the length before the state.
    if (!loaded || (m_player->duration() <= 0 && !lengthUnknown))
        return;
    m_itemReady = true;
    if (ZQRPlayerDelegate* target = delegate())
        target->playerDurationArrival(itemDurationSeconds());
    setPlayerState(status == Status::Buffering ? Buffering : Playable);
}

void ZQRPlayer::itemFailed(const QString& reason) {
    if (!m_itemObserved || m_itemFailed)
        return;
    m_itemFailed = true;
    showLog(QStringLiteral("item failed %1").arg(reason));
    setPlayerState(Failed);
}

void ZQRPlayer::videoPlayDidEnd() {
    m_playInProgress = false;
    setCurrentTimeMsec(0);
    m_playerMode = Normal;
    setPlayerState(Finished);
    showLog(QStringLiteral("ZQRPlayerStateFinished"));
}

void ZQRPlayer::showLog(const QString& line) const {
    qCDebug(lcReplayPlayer).noquote() << m_url.toString() << line;
}
