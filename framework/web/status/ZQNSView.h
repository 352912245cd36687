#pragma once

#include <QColor>
#include <QWidget>

// A plain view filled with its background colour.
class ZQNSView : public QWidget {
    Q_OBJECT
public:
    explicit ZQNSView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    // Redraws only when the colour differs from the stored one; an invalid
    // colour fills nothing.
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};
