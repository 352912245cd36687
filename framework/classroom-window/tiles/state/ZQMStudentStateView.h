#pragma once

#include "ZQMStateView.h"

// The student's own tile: microphone, camera and mouse icons, always shown,
// and a star counter.
class ZQMStudentStateView : public ZQMStateView {
    Q_OBJECT

public:
    using ZQMStateView::ZQMStateView;

    void refreshStateBy(quint64 mask) override;
    void hideAllState() override;
    void hideAllStateIgnoreMouse() override;

protected:
    void setupView() override;
};
