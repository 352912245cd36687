#pragma once

#include "ZQTopBarProtocol.h"
#include "ui/ZQLayerView.h"

#include <QSize>

class ZQMNetStatusView;
class ZQMRecordTimeView;
class ZQMTopBarButton;
class ZQTimerSource;

// A plainer classroom top bar: home button and clock on the left; on the
// right the help status pill, help, settings and the network image. It has
// no class title and no chat, degrade or refresh buttons.
class ZQMTopBar : public ZQLayerView, public ZQTopBarProtocol {
    Q_OBJECT

public:
    explicit ZQMTopBar(QWidget* parent = nullptr);
    // The buttons' click locks run on `timers`, which must outlive the bar.
    ZQMTopBar(ZQTimerSource& timers, QWidget* parent = nullptr);

    void btnHome_addTarget(QObject* target, Action action) override;
    void btnHelp_addTarget(QObject* target, Action action) override;
    void btnSetting_addTarget(QObject* target, Action action) override;
    void btnOrder_addTarget(QObject* target, Action action) override;
    void updateRecordTime(const QString& text) override;
    // A level below 0 leaves the image as it is.
    void changeNetworkLevel(qint64 level) override;
    void refreshHelpStatus(const QString& text) override;
    // Only the level is shown.
    void changeNetworkLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost) override;
    void changeImageHasRed(bool) override {}
    void btnmessage_addTarget(QObject*, Action) override {}
    ZQMButton* btnHelp() override;
    QLabel* labClassName() override { return nullptr; }

    ZQMTopBarButton* btnHome() const { return m_btnHome; }
    ZQMTopBarButton* btnOrder() const { return m_btnOrder; }
    ZQMTopBarButton* btnService() const { return m_btnService; }
    ZQMTopBarButton* btnSetting() const { return m_btnSetting; }
    ZQMRecordTimeView* recordView() const { return m_recordView; }
    ZQMNetStatusView* viewNetStatus() const { return m_viewNetStatus; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Texts of one character keep the pill as it is.
    void updateFrameWithStatus(const QString& text);
    void layoutBar();

    ZQMTopBarButton* m_btnHome;
    ZQMRecordTimeView* m_recordView;
    ZQMTopBarButton* m_btnOrder;
    ZQMTopBarButton* m_btnService;
    ZQMTopBarButton* m_btnSetting;
    ZQMNetStatusView* m_viewNetStatus;
    QSize m_orderSize{100, 34};
};
