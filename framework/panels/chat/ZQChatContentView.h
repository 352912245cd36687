#pragma once

#include <QColor>
#include <QWidget>

// A plain view that fills itself with one background colour (none at first)
// and lays out its subviews from the top left.
class ZQChatContentView : public QWidget {
    Q_OBJECT
public:
    explicit ZQChatContentView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};
