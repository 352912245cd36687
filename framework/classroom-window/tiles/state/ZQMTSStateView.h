#pragma once

#include "ZQMStateView.h"

class ZQStudentOperationView;

// A student's tile as the teacher sees it: microphone, camera and mouse icons,
// the student operation bar with its restore button, and a star counter.
class ZQMTSStateView : public ZQMStateView {
    Q_OBJECT

public:
    using ZQMStateView::ZQMStateView;

    ZQStudentOperationView* viewOperation() const { return m_viewOperation; }
    QWidget* viewContainer() const { return m_viewContainer; }

    void refreshStateBy(quint64 mask) override;
    void refreshCommandBy(quint64 mask) override;
    bool isShowing() const override;
    void showCommand() override;
    void hideCommand() override;
    void hideAllState() override;
    void hideAllStateIgnoreMouse() override;

protected:
    void setupView() override;
    void placeViews() override;

private:
    void configureOperation();
    void btnStarClick();

    QWidget* m_viewContainer = nullptr;
    ZQStudentOperationView* m_viewOperation = nullptr;
};
