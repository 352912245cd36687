#pragma once

#include "ui/ZQLayerView.h"

#include <functional>

class QLabel;
class ZQMAlertNSButton;
class ZQRoleSource;

// The courseware error overlay: the network-error picture, the advice, the
// error code 1001 and a reload button, centred on a dark blue ground and
// scaled for a view 1350 wide: the width of the view it is made for, or, made
// for none or for one 0 wide, the first width it gets. The advice wraps in the
// picture's width. The reload button runs the completion, then takes the
// overlay away.
class ZQMPPTErrorView : public ZQLayerView {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    static constexpr qreal BaseWidth = 1350;

    ZQMPPTErrorView(const ZQRoleSource& role, QWidget* view);

    qreal radio() const { return m_radio; }
    QWidget* container() const { return m_container; }
    QLabel* iconView() const { return m_iconView; }
    QLabel* tipLabel() const { return m_tipLabel; }
    QLabel* codeLabel() const { return m_codeLabel; }
    ZQMAlertNSButton* refreshBtn() const { return m_refreshBtn; }

    // Keeps the completion and lays the overlay over the view, filling it.
    void showErrorAtView(QWidget* view, Completion completion);
    // Runs the completion, if any, then removes the overlay.
    void hideError();
    // Removes the overlay without running the completion.
    void removeFromSuperview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyScale();

    qreal m_radio;
    Completion m_block;
    QWidget* m_container;
    QLabel* m_iconView;
    QLabel* m_tipLabel;
    QLabel* m_codeLabel;
    ZQMAlertNSButton* m_refreshBtn;
};
