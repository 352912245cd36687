#pragma once

#include <QWidget>

// A full-size overlay for menus: a press on none of its subviews takes the
// overlay away (it is destroyed from the event loop).
class ZQMCusContentView : public QWidget {
    Q_OBJECT

public:
    explicit ZQMCusContentView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
