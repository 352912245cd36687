#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

// A tile's user strip as its owners drive it: the participant's name, pen
// colour and stars, and, where it has one, the stage count.
class ZQMUserInfoProtocol {
public:
    virtual ~ZQMUserInfoProtocol() = default;

    // The strip's view.
    virtual QWidget* userInfoView() = 0;

    virtual void showName(const QString& name) = 0;
    virtual void showPen(const QPixmap& pen) = 0;
    // Adds the star counter.
    virtual void configureStar() = 0;
    virtual void starArrival(qint64 count) = 0;

    virtual void refreshStageCount(qint64 count) { Q_UNUSED(count); }
    virtual void hideStageCount() {}
    virtual void showStageCount() {}
};
