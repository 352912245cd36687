#pragma once

#include "ui/ZQLayerView.h"

class QLabel;

// The help panel's submit button: a centred white title on its normal colour
// while it can be clicked, on its disabled colour otherwise. A press clicks it
// only while it can be clicked.
class ZQNTitleControlItem : public ZQLayerView {
    Q_OBJECT
public:
    explicit ZQNTitleControlItem(const QString& title, QWidget* parent = nullptr);

    bool canClick() const { return m_canClick; }
    void setCanClick(bool canClick);
    QColor norColor() const { return m_norColor; }
    // Paints the background at once.
    void setNorColor(const QColor& color);
    QColor disableColor() const { return m_disableColor; }
    void setDisableColor(const QColor& color) { m_disableColor = color; }
    QLabel* titleLabel() const { return m_titleLabel; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_canClick = false;
    QColor m_norColor;
    QColor m_disableColor;
    QLabel* m_titleLabel = nullptr;
};
