#pragma once

#include "ZQMCommandView.h"

class ZQMButton;

// A classmate's tile as a student sees it: one microphone button, with which
// the student stops or resumes hearing that classmate.
class ZQMSSCommandView : public ZQMCommandView {
    Q_OBJECT

public:
    static constexpr qreal ButtonSide = 32;

    using ZQMCommandView::ZQMCommandView;

    ZQMButton* btnMicophone() const { return m_btnMicophone; }

    // Bit 0x04: the classmate is heard.
    void refreshCommandBy(quint64 mask) override;

protected:
    void setupView() override;
    void placeViews() override;

private:
    ZQMButton* m_btnMicophone = nullptr;
};
