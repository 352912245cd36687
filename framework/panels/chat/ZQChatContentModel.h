#pragma once

#include "ZQChatBaseModel.h"

// One chat message: who wrote it and what.
class ZQChatContentModel : public ZQChatBaseModel {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(qint64 userId MEMBER userId)
    Q_PROPERTY(qint64 roleType MEMBER roleType)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QString userName MEMBER userName)
public:
    static QString cellId() { return QStringLiteral("ZQChatContentCellId"); }
    static constexpr int TextFontSize = 14;
    // The width the message cell wraps its text at: the row is measured with
    // the layout the cell draws.
    static constexpr qreal TextWidth = 350;

    qint64 userId = 0;
    qint64 roleType = 0;
    QString content;
    QString userName;

    ZQChatBaseCell* makeTableCellView() const override;
    QString cellIdnString() const override { return cellId(); }
    // The text's height wrapped at the cell's text width (ZQWrappedText), with
    // room for the name and the bubble's margins.
    qreal cellHeight() const override;
};
Q_DECLARE_METATYPE(ZQChatContentModel)
