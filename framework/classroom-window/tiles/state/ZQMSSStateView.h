#pragma once

#include "ZQMStateView.h"

// A classmate's tile as a student sees it: the microphone icon and a star
// counter; an empty seat shows no strip.
class ZQMSSStateView : public ZQMStateView {
    Q_OBJECT

public:
    using ZQMStateView::ZQMStateView;

    void refreshStateBy(quint64 mask) override;
    void showCommand() override;
    void hideCommand() override;

protected:
    void setupView() override;
};
