#pragma once

#include "model/ZQBaseObject.h"

// The room's media line: which real-time engine carries the room and with
// which credentials.
class ZQVideoLine : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString appid MEMBER appid)
    Q_PROPERTY(QString sdkType MEMBER sdkType)
    Q_PROPERTY(QString agoraToken MEMBER agoraToken)
    Q_PROPERTY(QString tencentSig MEMBER tencentSig)
    Q_PROPERTY(QString tencentMapKey MEMBER tencentMapKey)
public:
    QString appid;
    QString sdkType;
    QString agoraToken;
    QString tencentSig;
    QString tencentMapKey;

    // Only the exact text "TENCENT" selects the Tencent engine; any other
    // value, other spellings included, selects Agora.
    bool selectsTencent() const { return sdkType == QLatin1String("TENCENT"); }
};
