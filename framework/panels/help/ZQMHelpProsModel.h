#pragma once

#include "model/ZQBaseObject.h"

class ZQRoleSource;

// One kind of problem the help panel offers.
class ZQMHelpProsModel : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString problemId MEMBER problemId)
    Q_PROPERTY(QString cnContent MEMBER cnContent)
    Q_PROPERTY(QString enContent MEMBER enContent)
public:
    QString problemId;
    QString cnContent;
    QString enContent;

    // Teachers read the English text, students the Chinese one.
    QString showContent(const ZQRoleSource& role) const;

protected:
    QString jsonKeyForProperty(const QString& propertyName) const override {
        return propertyName == u"problemId" ? QStringLiteral("id") : propertyName;
    }
};
Q_DECLARE_METATYPE(ZQMHelpProsModel)
