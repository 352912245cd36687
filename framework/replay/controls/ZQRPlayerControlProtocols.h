#pragma once

#include <QString>
#include <QtGlobal>

// What the control bar asks of the replay screen.
class ZQRPlayerControlDelegate {
public:
    virtual ~ZQRPlayerControlDelegate() = default;
    // The play button: the screen plays or pauses everyone and answers 1 when
    // it is now paused, 0 when it now plays.
    virtual uint btnActionClick() = 0;
    // A fraction 0–1 of the teacher's recording.
    virtual void seekTo(double fraction) = 0;
    // The user holds the progress slider, and lets it go.
    virtual void progressShouldBlock() = 0;
    virtual void progressShouldRelease() = 0;
};

// What the replay screen shows on the control bar.
class ZQRPlayerControlProtocol {
public:
    virtual ~ZQRPlayerControlProtocol() = default;
    virtual void refreshTime(const QString& current, const QString& end) = 0;
    // 0 playing, anything else paused.
    virtual void changeBtnState(uint state) = 0;
    virtual void seekToPercent(double fraction) = 0;
    virtual void showBuffering(bool show) = 0;
};
