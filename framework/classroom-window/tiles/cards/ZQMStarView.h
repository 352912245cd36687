#pragma once

#include "ZQMStateStarProtocol.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class ZQMImageView;

// A star counter: a star picture beside a yellow number, centred in the view.
// The star can bounce when one arrives.
class ZQMStarView : public QWidget, public ZQMStateStarProtocol {
    Q_OBJECT

public:
    static constexpr int BounceMs = 500;

    explicit ZQMStarView(QWidget* parent = nullptr);

    void starsArrival(qint64 count) override;
    void starAquired() override;
    void starAquiredBy(qint64 count) override;
    QRectF locationInView(const QWidget* view) const override;

    quint64 count() const { return m_count; }
    // Shows the count, aligned left from 10 on and centred below.
    void setCount(quint64 count);
    void normalStar();
    // One bounce of the star about its centre: 1, 1.5, 0.8 and back to 1 in
    // 0.5 seconds.
    void animationStar();

    ZQMImageView* imgStar() const { return m_imgStar; }
    QLabel* countLabel() const { return m_countLabel; }
    // The bounce playing now, if any.
    QVariantAnimation* bounce() const { return m_bounce; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeViews();

    quint64 m_count = 0;
    QWidget* m_container;
    ZQMImageView* m_imgStar;
    QLabel* m_countLabel;
    QPointer<QVariantAnimation> m_bounce;
};
