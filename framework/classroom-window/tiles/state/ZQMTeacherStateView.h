#pragma once

#include "ZQMStateView.h"

class ZQTeacherOperationView;

// The teacher's own tile: microphone, camera, all-on-stage, all-microphones
// and all-mice icons, and the teacher operation bar. No star counter.
class ZQMTeacherStateView : public ZQMStateView {
    Q_OBJECT

public:
    using ZQMStateView::ZQMStateView;

    ZQTeacherOperationView* viewOperation() const { return m_viewOperation; }
    QWidget* viewContainer() const { return m_viewContainer; }

    void refreshStateBy(quint64 mask) override;
    void refreshCommandBy(quint64 mask) override;
    void btnAllStageEnable(bool enabled) override;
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

    QWidget* m_viewContainer = nullptr;
    ZQTeacherOperationView* m_viewOperation = nullptr;
};
