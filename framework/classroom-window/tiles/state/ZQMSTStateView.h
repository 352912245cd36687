#pragma once

#include "ZQMStateView.h"

// The teacher's tile as a student sees it: microphone and camera icons, kept
// through showCommand and hideCommand. No star counter.
class ZQMSTStateView : public ZQMStateView {
    Q_OBJECT

public:
    using ZQMStateView::ZQMStateView;

    void refreshStateBy(quint64 mask) override;
    void showCommand() override;
    void hideCommand() override;

protected:
    void setupView() override;
};
