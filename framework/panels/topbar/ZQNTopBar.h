#pragma once

#include "ZQTopBarProtocol.h"
#include "ui/ZQLayerView.h"

#include <QPointer>

class QLabel;
class ZQMButton;
class ZQNetStatusImgView;
class ZQRoleSource;

// The strip across the top of the classroom window: the class title and the
// class clock on the left; on the right the help status pill, the network
// icon with its pop-up, the chat button (teachers only), the help button and
// the settings button. Everything it shows is pushed in by the window.
class ZQNTopBar : public ZQLayerView, public ZQTopBarProtocol {
    Q_OBJECT

public:
    explicit ZQNTopBar(const ZQRoleSource& role, QWidget* parent = nullptr);

    void btnHome_addTarget(QObject* target, Action action) override;
    void btnHelp_addTarget(QObject* target, Action action) override;
    void btnSetting_addTarget(QObject* target, Action action) override;
    void btnOrder_addTarget(QObject* target, Action action) override;
    void updateRecordTime(const QString& text) override;
    void changeNetworkLevel(qint64 level) override;
    void refreshHelpStatus(const QString& text) override;
    void changeNetworkLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost) override;
    void changeImageHasRed(bool hasRed) override;
    void btnmessage_addTarget(QObject* target, Action action) override;
    ZQMButton* btnHelp() override { return m_btnHelp; }
    QLabel* labClassName() override { return m_labClassName; }
    void btnDegrade_addTarget(QObject* target, Action action) override;
    void btnRefresh_addTarget(QObject* target, Action action) override;

    QWidget* viewContainer() const { return m_viewContainer; }
    QWidget* imgClockBack() const { return m_imgClockBack; }
    QLabel* imgClock() const { return m_imgClock; }
    QLabel* labTime() const { return m_labTime; }
    QWidget* helpContainerView() const { return m_helpContainerView; }
    QLabel* helpStatusLabel() const { return m_helpStatusLabel; }
    ZQNetStatusImgView* imgNetwork() const { return m_imgNetwork; }
    ZQMButton* btnSetting() const { return m_btnSetting; }
    ZQMButton* btnMessages() const { return m_btnMessages; }
    // Made by their wiring; never placed in the bar.
    ZQMButton* btnHome();
    ZQMButton* btnRefresh();
    ZQMButton* btnDegrade();
    bool hasRed() const { return m_hasRed; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQMButton* makeButton(const QString& normal, const QString& hover);
    void layoutBar();

    const ZQRoleSource& m_role;
    const bool m_forTeacher;
    QLabel* m_labClassName;
    ZQLayerView* m_viewContainer;
    ZQLayerView* m_imgClockBack;
    QLabel* m_imgClock;
    QLabel* m_labTime;
    ZQLayerView* m_helpContainerView;
    QLabel* m_helpStatusLabel;
    ZQNetStatusImgView* m_imgNetwork;
    ZQMButton* m_btnHelp;
    ZQMButton* m_btnSetting;
    ZQMButton* m_btnMessages = nullptr;
    ZQMButton* m_btnHome = nullptr;
    ZQMButton* m_btnRefresh = nullptr;
    ZQMButton* m_btnDegrade = nullptr;
    struct OrderAction {
        QPointer<QObject> target;
        bool hasTarget = false;
        Action action;
    };
    QList<OrderAction> m_orderActions;
    bool m_hasRed = false;
};
