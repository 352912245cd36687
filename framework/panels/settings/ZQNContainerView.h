#pragma once

#include "ui/ZQLayerView.h"

// A view whose rows stack downward from the top by frame; it swallows the
// clicks that fall between its rows.
class ZQNContainerView : public ZQLayerView {
    Q_OBJECT

public:
    explicit ZQNContainerView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
