#pragma once

#include "ZQMCommandView.h"

class ZQStudentOperationView;

// A student's tile as the teacher sees it: the student operation bar, without
// restore button, 8 points above the bottom edge.
class ZQMTSCommandView : public ZQMCommandView {
    Q_OBJECT

public:
    using ZQMCommandView::ZQMCommandView;

    ZQStudentOperationView* viewOperation() const { return m_viewOperation; }

    void refreshCommandBy(quint64 mask) override;

protected:
    void setupView() override;
    void placeViews() override;

private:
    void configureOperation();
    void btnStarClick();

    ZQStudentOperationView* m_viewOperation = nullptr;
};
