#pragma once

#include "ui/ZQLayerView.h"

class QLabel;
class QMovie;
class ZQRoleSource;

// The courseware loading overlay: the animated loading picture, 200 × 200 at
// a view 1350 wide and in proportion otherwise, centred on a grey-blue ground.
class ZQMPPTLoading : public ZQLayerView {
    Q_OBJECT

public:
    static constexpr qreal BaseWidth = 1350;

    // Scaled for the view's width (0 without a view).
    ZQMPPTLoading(const ZQRoleSource& role, QWidget* view);

    qreal radio() const { return m_radio; }
    QLabel* gifView();
    QMovie* movie() const { return m_movie; }

    // Lays the overlay over the view, filling it and following its size, and
    // starts the animation.
    void showLoadingAtView(QWidget* view);
    void startLoading();
    void hideLoading();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const ZQRoleSource& m_role;
    const qreal m_radio;
    QLabel* m_gifView = nullptr;
    QMovie* m_movie = nullptr;
};
