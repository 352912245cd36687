#pragma once

#include <QColor>
#include <QWidget>

// A plain view of the card chooser that lays out its subviews from the top
// left, filled with a background colour when one is set.
class ZQNCardSelView : public QWidget {
    Q_OBJECT
public:
    explicit ZQNCardSelView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};
