#pragma once

#include <QColor>
#include <QWidget>

// A view drawn like a backed layer: a background colour filling its bounds
// with rounded corners, and an optional border along its edge. An invalid
// colour draws nothing.
class ZQLayerView : public QWidget {
    Q_OBJECT

public:
    explicit ZQLayerView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    void setBorder(qreal width, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};
