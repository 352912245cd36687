/*
 * Keeps the players, the control bar and the page in step. m_isPlaying holds what the user asked
 * for, while m_playersState tells what the screen is doing, so a lesson that waits for a buffering
 * player still has m_isPlaying set and resumes by itself. Button and bar actions come in through
 * btnActionClick and seekTo; the players answer through playerStateChanged and playerConsume,
 * which move the state, the bar and the page. Times sent to the page come from the teacher's
 * player, apart from the return to 0 at the end.
 */
#include "ZQReplayScreen.h"

#include "model/ZQParticipantRole.h"
#include "panels/alerts/ZQAlertProtocol.h"
#include "platform/threading/ZQTimerSource.h"
#include "replay/views/ZQReplayView.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcReplayScreen)

// Playing, pausing and seeking every participant's player, held to the
// teacher's recording, as the controls and the players report.
uint ZQReplayScreen::btnActionClick() {
    changePlayerState();
    // Read after the toggle: 0 means it now plays, 1 that it is paused.
    return m_isPlaying ? 0 : 1;
}

void ZQReplayScreen::changePlayerState() {
    if (m_isPlaying)
        pasueAll();
    else
        playAll();
}

void ZQReplayScreen::seekTo(double fraction) {
    seekAllTo(fraction);
}

void ZQReplayScreen::progressShouldBlock() {
    // Set before the pause, so that a report from the teacher's player can no longer move the bar
    // the user is holding. m_isPlaying stays as it was, which lets seekAllTo resume afterwards.
    m_progressBlock = true;
    pasueAllForSeeking();
}

void ZQReplayScreen::progressShouldRelease() {
    // The page gets the position the teacher's player reports, not the fraction of the bar.
    sendJumpEventAt(teacherMsec(), teacherDurationMsec());
    m_progressBlock = false;
}

void ZQReplayScreen::playerConsume(qint64 seconds, qint64 totalSeconds, quint64, qint64 msec, bool isMaster) {
    // The bar takes a fraction: 30 s of 120 s gives 0.25. While the bar is held, neither it nor
    // the page follows the teacher.
    if (isMaster && !m_progressBlock) {
        // A master of 0 s stands at the start.
        replayView()->seekToPercent(totalSeconds > 0 ? double(seconds) / double(totalSeconds) : 0);
        replayView()->refreshTime(timeStringBy(seconds), timeStringBy(totalSeconds));
        if (m_isPlaying)
            sendPlayEventAt(msec);
    }
    for (ZQRPlayerMode* node : distinctNodes()) {
        // The teacher is left out, being the clock the others are held to.
        if (node->user().role != ZQParticipantRole::Teacher)
            node->synchronouseIfNeedAt(msec);
    }
}

void ZQReplayScreen::playerDurationArrival(qint64 seconds, quint64, bool isMaster) {
    if (!isMaster)
        return;
    replayView()->refreshTime(timeStringBy(m_modeOfTeacher ? m_modeOfTeacher->currentTime() : 0),
                              timeStringBy(seconds));
    // The length arrives again after a reload, which already plays: a second
    // press would pause what the user asked to play.
    if (!m_isPlaying)
        replayView()->playAutomatically();
}

void ZQReplayScreen::playerStateChanged(uint state, quint64 uid, bool isMaster) {
    const QList<ZQRPlayerMode*> stage = onStageNodes();
    switch (state) {
    case ZQRPlayer::Playable:
        // One playable player is not enough: the whole stage has to be playable before the screen
        // turns Ready or Playing.
        if (allPlayable(stage)) {
            if (!m_isPlaying) {
                setPlayersState(Ready);
            } else {
                setPlayersState(Playing);
                // In the background the state changes but no player starts; becomeActive starts
                // them later.
                if (!m_isInactive) {
                    for (ZQRPlayerMode* node : inState(stage, ZQRPlayer::Playable))
                        node->play();
                }
            }
        } else if (m_isPlaying && m_playersState != Waiting) {
            setPlayersState(Waiting);
            pasueAllForWaiting();
        }
        break;
    case ZQRPlayer::Buffering: {
        ZQRPlayerMode* node = nodeFor(uid);
        // A player that is off the stage may buffer without holding up the others.
        if (!node || !stage.contains(node))
            break;
        // Once Waiting, further buffering reports neither pause the players nor tell the page
        // again.
        if (m_isPlaying && m_playersState != Waiting) {
            setPlayersState(Waiting);
            pasueAllForWaiting();
            sendPauseEventAt(teacherMsec());
        }
        break;
    }
    case ZQRPlayer::Failed:
        if (isMaster) {
            masterPlayerInFailure();
            // masterPlayerInFailure pauses through pasueAll, which sets Paused, so this state has
            // to be set after it.
            setPlayersState(MasterFailed);
        } else if (ZQRPlayerMode* node = nodeFor(uid)) {
            node->playerInFailure();
        }
        break;
    case ZQRPlayer::Finished:
        if (isMaster) {
            backToReplay();
            setPlayersState(Finished);
        }
        break;
    default:
        break;
    }
}

void ZQReplayScreen::didStartProvisionalNavigation(ZQWebPage*) {
    setPlayersState(Waiting);
}

void ZQReplayScreen::didFailNavigation(ZQWebPage*, const QString& error) {
    qCInfo(lcReplayScreen) << "replay page failed:" << error;
    setPlayersState(PageNotLoaded);
    replayView()->showError();
}

void ZQReplayScreen::playAt(qint64 seconds) {
    seekAllToTime(seconds);
}

void ZQReplayScreen::playAll() {
    // Set even if some player is not ready yet: with two of three playable, the two are held and
    // the state is Waiting, and the third one's Playable report then starts them through
    // playerStateChanged.
    m_isPlaying = true;
    const QList<ZQRPlayerMode*> stage = onStageNodes();
    const QList<ZQRPlayerMode*> ready = playable(stage);
    if (allPlayable(stage)) {
        setPlayersState(Playing);
        for (ZQRPlayerMode* node : ready)
            node->play();
    } else {
        for (ZQRPlayerMode* node : ready)
            node->pauseForWaiting();
        setPlayersState(Waiting);
    }
}

void ZQReplayScreen::pasueAll() {
    // Cleared first, so that a Playable report during the pause does not start the players again.
    m_isPlaying = false;
    setPlayersState(Paused);
    for (ZQRPlayerMode* node : onStageNodes())
        node->pause();
    sendPauseEventAt(teacherMsec());
}

void ZQReplayScreen::pasueAllForSeeking() {
    for (ZQRPlayerMode* node : onStageNodes()) {
        node->pauseForSeeking();
        if (node->user().role == ZQParticipantRole::Teacher)
            sendPauseEventAt(node->currentTimeMSecond());
    }
}

void ZQReplayScreen::pasueAllForWaiting() {
    // This holds nodes off the stage too and leaves m_isPlaying alone, so the wait can end without
    // the user.
    for (ZQRPlayerMode* node : distinctNodes())
        node->pauseForWaiting();
}

void ZQReplayScreen::playAllAfterWaiting() {
    if (!m_isPlaying || !m_palyerContinuous)
        return;
    // Players in another state are passed over; their own Playable report starts them.
    for (ZQRPlayerMode* node : inState(onStageNodes(), ZQRPlayer::Playable))
        node->playAfterWaiting();
}

void ZQReplayScreen::delpayPlayAll() {
    // The conditions are checked when the timer fires, so a pause made in the meantime is
    // respected.
    m_services.timers.start(this, 300, false, [this] { playAllAfterWaiting(); });
}

void ZQReplayScreen::playAllAfterSeeking() {
    if (!m_isPlaying || !m_palyerContinuous)
        return;
    const QList<ZQRPlayerMode*> stage = onStageNodes();
    const QList<ZQRPlayerMode*> ready = inState(stage, ZQRPlayer::Playable);
    if (allPlayable(stage)) {
        setPlayersState(Playing);
        for (ZQRPlayerMode* node : ready)
            node->playAfterSeeking();
    } else {
        for (ZQRPlayerMode* node : ready)
            node->pauseForWaiting();
        setPlayersState(Waiting);
    }
}

void ZQReplayScreen::seekAllTo(double fraction) {
    for (ZQRPlayerMode* node : onStageNodes())
        node->seekTo(fraction);
    // playAll checks the stage again, as a player may need to load after the seek. A paused lesson
    // only moves.
    if (m_isPlaying)
        playAll();
}

void ZQReplayScreen::seekAllToTime(qint64 seconds) {
    for (ZQRPlayerMode* node : onStageNodes())
        node->seekToTime(seconds);
    if (m_isPlaying)
        playAll();
}

void ZQReplayScreen::backToReplay() {
    // Must come before seekAllTo, which would otherwise call playAll and start the lesson over.
    m_isPlaying = false;
    pasueAllForWaiting();
    seekAllTo(0);
    sendJumpEventAt(0, teacherDurationMsec());
    sendPauseEventAt(0);
}

void ZQReplayScreen::masterPlayerInFailure() {
    pasueAll();
    // The answer may come after the screen is gone; the guarded pointer is null then. Index 0 is
    // the first button, which leaves.
    QPointer<ZQReplayScreen> self(this);
    m_services.alerts.showAlertAt(this, QStringLiteral("主视频解析失败, 是否重试?"),
                                  {QStringLiteral("退出"), QStringLiteral("重新加载")}, [self](int index) {
                                      if (!self)
                                          return;
                                      if (index == 0)
                                          self->dismissVC();
                                      else
                                          self->masterPlayerReload();
                                  });
}

void ZQReplayScreen::masterPlayerReload() {
    if (m_modeOfTeacher)
        m_modeOfTeacher->playerReload();
    replayView()->hideError();
    // Sets m_isPlaying, so the length that arrives after the reload does not press the play button
    // again.
    playAll();
    replayView()->changeBtnState(0);
}

void ZQReplayScreen::enterBackground() {
    // m_isPlaying is kept, which is how becomeActive knows whether to resume.
    m_isInactive = true;
    if (m_isPlaying) {
        pasueAllForWaiting();
        sendPauseEventAt(teacherMsec());
    }
}

void ZQReplayScreen::becomeActive() {
    m_isInactive = false;
    if (m_isPlaying) {
        sendPlayEventAt(teacherMsec());
        playAllAfterWaiting();
    }
}

QString ZQReplayScreen::timeStringBy(qint64 seconds) {
    // Negative times count as 0, and minutes are not split into hours: 65 gives 01:05 and 3725
    // gives 62:05.
    const qint64 s = qMax<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}
