#pragma once

#include <QPixmap>
#include <QWidget>

// An image filling the view: stretched on both axes, or scaled up or down
// proportionally and centred. It can be drawn grown or shrunk about its
// centre, and clipped to rounded corners.
class ZQMImageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal imageScale READ imageScale WRITE setImageScale)

public:
    enum class Scaling { Stretch, Fit };

    explicit ZQMImageView(Scaling scaling, QWidget* parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    void setImage(const QImage& image);

    Scaling scaling() const { return m_scaling; }

    qreal imageScale() const { return m_imageScale; }
    void setImageScale(qreal scale);

    void setCornerRadius(qreal radius);

    // Where the image lands in the view's coordinates, before any scale.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Scaling m_scaling;
    QPixmap m_image;
    qreal m_imageScale = 1.0;
    qreal m_cornerRadius = 0;
};
