#pragma once

#include <QString>
#include <functional>

class QLabel;
class QObject;
class ZQMButton;

// The classroom's top bar as its window sees it. A button's action stops when
// its target (if given) is destroyed; setting an action replaces the last.
class ZQTopBarProtocol {
public:
    using Action = std::function<void()>;

    virtual ~ZQTopBarProtocol() = default;

    virtual void btnHome_addTarget(QObject* target, Action action) = 0;
    virtual void btnHelp_addTarget(QObject* target, Action action) = 0;
    virtual void btnSetting_addTarget(QObject* target, Action action) = 0;
    // Each call adds one more click handler to the help status pill.
    virtual void btnOrder_addTarget(QObject* target, Action action) = 0;
    virtual void updateRecordTime(const QString& text) = 0;
    // A level below 0 changes nothing.
    virtual void changeNetworkLevel(qint64 level) = 0;
    virtual void refreshHelpStatus(const QString& text) = 0;
    virtual void changeNetworkLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost) = 0;
    virtual void changeImageHasRed(bool hasRed) = 0;
    virtual void btnmessage_addTarget(QObject* target, Action action) = 0;
    virtual ZQMButton* btnHelp() = 0;
    virtual QLabel* labClassName() = 0;

    // A bar without these buttons ignores them.
    virtual void btnDegrade_addTarget(QObject*, Action) {}
    virtual void btnRefresh_addTarget(QObject*, Action) {}
};
