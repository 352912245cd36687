#pragma once

#include "classroom-window/tiles/ZQMImageView.h"
#include "platform/image/ZQApngReader.h"
#include "platform/threading/ZQTimerSource.h"

#include <QUrl>

// An image view that plays an animated PNG, scaled proportionally to fit.
// Frames follow one another by their delays on the timer source.
class ZQMAnimatedImageView : public ZQMImageView {
    Q_OBJECT

public:
    // The shortest time a frame stays: a frame of no delay would otherwise
    // keep the main thread busy.
    static constexpr int MinimumDelayMs = 10;

    explicit ZQMAnimatedImageView(ZQTimerSource& timers, QWidget* parent = nullptr);
    ~ZQMAnimatedImageView() override;

    // Loads and plays the animated PNG at a local or resource URL ("file:",
    // "qrc:"); an empty URL, or one that gives no frame, stops the animation
    // and clears the image.
    void setImageURL(const QUrl& url);
    QUrl imageURL() const { return m_url; }

    const ZQApngReader::Animation& animation() const { return m_animation; }
    // The frame shown now; -1 with none.
    int currentFrame() const { return m_frame; }

private:
    void stop();
    void showFrame(int index);

    ZQTimerSource& m_timers;
    QUrl m_url;
    ZQApngReader::Animation m_animation;
    int m_frame = -1;
    int m_playsDone = 0;
    ZQTimerSource::TimerId m_timer = 0;
};
