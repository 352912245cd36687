#pragma once

#include "ZQNetTipsView.h"

#include <QLabel>
#include <QPointer>

class ZQRoleSource;

// The network icon: its image fills its frame, and while the pointer is over
// it the network pop-up hangs under it in the host view, right-aligned with
// the icon.
class ZQNetStatusImgView : public QLabel {
    Q_OBJECT

public:
    explicit ZQNetStatusImgView(const ZQRoleSource& role, QWidget* parent = nullptr);
    ~ZQNetStatusImgView() override;

    // Keeps the host weakly and makes a new, empty pop-up for it.
    void configMainContentView(QWidget* host);
    QWidget* mainView() const { return m_mainView; }
    ZQNetTipsView* tipsView() const { return m_tipsView; }

    void refreshNetLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const ZQRoleSource& m_role;
    QPointer<QWidget> m_mainView;
    QPointer<ZQNetTipsView> m_tipsView;
};
