#pragma once

#include "ZQMUserInfoProtocol.h"

#include <QWidget>

class ZQMImageView;
class ZQMTileLabel;

// The strip that names a tile's participant, laid over the whole tile: a
// shadow along the tile, the pen colour and the name at the bottom left, for
// students a star counter at the bottom right, and a stage count in the top
// right corner. It scales with its width: r = width ÷ 168, at most 1.
class ZQMUserInfoView : public QWidget, public ZQMUserInfoProtocol {
    Q_OBJECT

public:
    explicit ZQMUserInfoView(QWidget* parent = nullptr);

    QWidget* userInfoView() override { return this; }
    void showName(const QString& name) override;
    void showPen(const QPixmap& pen) override;
    void configureStar() override;
    void starArrival(qint64 count) override;
    void refreshStageCount(qint64 count) override;
    void hideStageCount() override;
    void showStageCount() override;

    // The scale r: 1 while the stored value is not above 0.
    qreal radio() const { return m_radio > 0 ? m_radio : 1.0; }
    // Stores min(value, 1) and relays the strip out when that changes it.
    void setRadio(qreal value);
    // Scales the pen, the name and the star counter by r (a value not above 0
    // changes nothing).
    void relayoutViewBy(qreal radio);

    ZQMTileLabel* labName() const { return m_labName; }
    ZQMImageView* viewColor() const { return m_viewColor; }
    ZQMImageView* imgStar() const { return m_imgStar; }
    ZQMTileLabel* countLabel() const { return m_countLabel; }
    ZQMImageView* imgShadow() const { return m_imgShadow; }
    ZQMImageView* starCountImgShadow() const { return m_starCountImgShadow; }
    ZQMTileLabel* labStageCount() const { return m_labStageCount; }
    // The holder of the star and its count, shown from configureStar on.
    QWidget* starHolder() const { return m_starHolder; }
    bool hasStarCounter() const { return m_hasStarCounter; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControl();
    void placeViews();

    qreal m_radio = 0;
    // The r the pen, the name and the counter were last laid out with.
    qreal m_layoutRadio = 1;

    ZQMImageView* m_imgShadow;
    ZQMImageView* m_starCountImgShadow;
    ZQMTileLabel* m_labName;
    ZQMImageView* m_viewColor;
    ZQMTileLabel* m_labStageCount;
    QWidget* m_starHolder;
    bool m_hasStarCounter = false;
    ZQMImageView* m_imgStar;
    ZQMTileLabel* m_countLabel;
};
