#pragma once

#include <QWidget>

// A view whose y counts downwards from the top and that keeps the clicks it
// gets: a left or right press (and the context menu of a right click) and a
// left release stop here instead of reaching the views under it. The native
// classroom window's root view.
class ZQMView : public QWidget {
    Q_OBJECT
public:
    explicit ZQMView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
