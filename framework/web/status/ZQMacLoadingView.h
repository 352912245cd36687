#pragma once

#include "ui/ZQAnimationClock.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class ZQRoleSource;

// The page status overlay's own loading view on a white ground: a picture
// that steps through six frames, with "Loading" and its moving dots and the
// Chinese "加载中" under it. A step comes when a 0.3 s tick finds more than
// 0.6 s gone since the last one. The ticks run by the clock it is given, which
// must outlive it.
class ZQMacLoadingView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 TickIntervalMs = 300;
    static constexpr qint64 StepAfterMs = 600;
    static constexpr qint64 ImageCount = 6;
    static constexpr int EnglishLabelTop = 21;
    static constexpr int ChineseLabelTop = 71;

    explicit ZQMacLoadingView(const ZQRoleSource& role, QWidget* parent = nullptr,
                              ZQAnimationClock& clock = ZQAnimationClock::system());

    void startLoading();
    void stopLoading();
    bool isLoading() const { return m_isLoading; }

    QLabel* animatedImageView() const { return m_animatedImageView; }
    QLabel* englishLabel() const { return m_englishLabel; }
    QLabel* chineseLabel() const { return m_chineseLabel; }
    QString dotText() const { return m_dotText; }
    qint64 animatedImageIndex() const { return m_animatedImageIndex; }
    // The clock's time of the last step or start; 0 while not animating.
    qint64 lastAnimateTime() const { return m_lastAnimateTime; }
    // Whether the repeating tick runs.
    bool hasDisplayLink() const { return m_displayLink != nullptr; }

    // The picture of one frame (1 to 6); a null picture when it is missing.
    static QString imageName(qint64 index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();
    void animateStep();
    void showEnglishText();
    void layoutContent();

    const ZQRoleSource& m_role;
    ZQAnimationClock& m_clock;
    QWidget* m_innerView;
    QLabel* m_animatedImageView;
    QLabel* m_englishLabel;
    QLabel* m_chineseLabel;
    QString m_dotText;
    qint64 m_animatedImageIndex = 1;
    // Owns the tick: deleting it stops the ticks.
    QPointer<QObject> m_displayLink;
    qint64 m_lastAnimateTime = 0;
    bool m_isLoading = false;
};
