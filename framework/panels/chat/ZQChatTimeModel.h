#pragma once

#include "ZQChatBaseModel.h"

// A time row between messages. Whatever time it is given, it shows "10:15".
class ZQChatTimeModel : public ZQChatBaseModel {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString showTime READ showTime WRITE setShowTime)
public:
    QString time;

    QString showTime() const { return QStringLiteral("10:15"); }
    void setShowTime(const QString& showTime) { m_showTime = showTime; }

    ZQChatBaseCell* makeTableCellView() const override;
    qreal cellHeight() const override { return 21; }

private:
    QString m_showTime;
};
Q_DECLARE_METATYPE(ZQChatTimeModel)
