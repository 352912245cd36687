#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSlider;
class ZQMButton;

// The replay's control bar: a play/pause button, the current time, a
// progress slider and the end time, on a clear ground.
class ZQRPlayerControlView : public QWidget {
    Q_OBJECT

public:
    explicit ZQRPlayerControlView(QWidget* parent = nullptr);

    QString currentTime() const { return m_currentTime; }
    QString endTime() const { return m_endTime; }
    // A text equal to the one shown leaves the label alone; no text shows "****".
    void setCurrentTime(const QString& text);
    void setEndTime(const QString& text);
    bool playing() const { return m_playing; }
    // The button shows the pause image while playing, the play image otherwise.
    void setPlaying(bool playing);
    double percent() const { return m_percent; }
    void setPercent(double fraction);
    // The slider's position as a fraction 0–1.
    double sliderFraction() const;

    QLabel* labTimeStart() const { return m_labTimeStart; }
    QLabel* labTimeEnd() const { return m_labTimeEnd; }
    QSlider* sliderProgress() const { return m_sliderProgress; }
    ZQMButton* btnAction() const { return m_btnAction; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* makeTimeLabel();
    void placeViews();

    QString m_currentTime;
    QString m_endTime;
    bool m_hasCurrentTime = false;
    bool m_hasEndTime = false;
    double m_percent = 0;
    bool m_playing = false;
    QLabel* m_labTimeStart;
    QLabel* m_labTimeEnd;
    QSlider* m_sliderProgress;
    ZQMButton* m_btnAction;
    qreal m_timeWidth = 0;
};
