#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

// A thin progress line along the bottom edge: 2 px high, butt caps, drawn from
// the left over the progress fraction of the width.
class ZQProgressView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal LineWidth = 2;

    explicit ZQProgressView(QWidget* parent = nullptr);

    qreal progress() const { return m_progress; }
    // Fraction 0-1 of the width that is drawn; values outside are clamped.
    void setProgress(qreal progress);

    QColor progressTintColor() const { return m_tintColor; }
    void setProgressTintColor(const QColor& color);

    qreal latestWidth() const { return m_latestWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutLine();

    QColor m_tintColor;
    qreal m_progress = 0;
    qreal m_latestWidth = 0;
    QPainterPath m_line;
};
