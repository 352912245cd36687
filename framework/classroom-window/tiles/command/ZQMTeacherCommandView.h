#pragma once

#include "ZQMCommandView.h"

class ZQTeacherOperationView;

// The teacher's own tile: the teacher operation bar, without its restore
// button, 8 points above the bottom edge.
class ZQMTeacherCommandView : public ZQMCommandView {
    Q_OBJECT

public:
    using ZQMCommandView::ZQMCommandView;

    ZQTeacherOperationView* viewOperation() const { return m_viewOperation; }

    void refreshCommandBy(quint64 mask) override;
    void btnAllStageEnable(bool enabled) override;

protected:
    void setupView() override;
    void placeViews() override;

private:
    void configureOperation();

    ZQTeacherOperationView* m_viewOperation = nullptr;
};
