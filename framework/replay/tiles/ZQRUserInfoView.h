#pragma once

#include "classroom-window/tiles/ZQMHitTestable.h"
#include "classroom-window/tiles/strip/ZQMUserInfoProtocol.h"

#include <QWidget>

class ZQMImageView;
class ZQMTileLabel;

// A replay tile's user strip, laid over the whole tile: shading, the pen
// colour and the name along the lower edge and, once configured, a star
// counter at the right end. It scales with its width (r = width ÷ 168, at
// most 1), has no stage count and takes no press: presses reach the tile.
class ZQRUserInfoView : public QWidget, public ZQMUserInfoProtocol, public ZQMHitTestable {
    Q_OBJECT

public:
    explicit ZQRUserInfoView(QWidget* parent = nullptr);

    QWidget* userInfoView() override { return this; }
    void showName(const QString& name) override;
    void showPen(const QPixmap& pen) override;
    void configureStar() override;
    void starArrival(qint64 count) override;

    // The strip takes no press.
    QWidget* hitTest(const QPointF& point) const override;

    // The scale r: 1 while the stored value is not above 0.
    qreal radio() const { return m_radio > 0 ? m_radio : 1.0; }
    // Stores min(value, 1) and lays the strip out again when that changes it.
    void setRadio(qreal value);
    // Scales the pen, the name and the star counter by r (a value not above 0
    // changes nothing).
    void relayoutViewBy(qreal radio);

    ZQMTileLabel* labName() const { return m_labName; }
    ZQMTileLabel* countLabel() const { return m_countLabel; }
    ZQMImageView* viewColor() const { return m_viewColor; }
    ZQMImageView* imgStar() const { return m_imgStar; }
    ZQMImageView* imgShadow() const { return m_imgShadow; }
    // The box of the star and its count; none before configureStar.
    QWidget* starBox() const { return m_starBox; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeViews();

    qreal m_radio = 0;
    // The r the pen, the name and the counter were last laid out with.
    qreal m_layoutRadio = 1;
    ZQMImageView* m_imgShadow;
    ZQMTileLabel* m_labName;
    ZQMImageView* m_viewColor;
    QWidget* m_starBox = nullptr;
    ZQMImageView* m_imgStar = nullptr;
    ZQMTileLabel* m_countLabel;
};
