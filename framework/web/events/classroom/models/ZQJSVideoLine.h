#pragma once

#include "model/ZQBaseObject.h"

// The room's media line as the page sends it on entering: the engine ("TENCENT"
// selects the Tencent engine, anything else Agora) and its credentials.
class ZQJSVideoLine : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString sdkType MEMBER sdkType)
    Q_PROPERTY(QString appid MEMBER appid)
    Q_PROPERTY(QString agoraToken MEMBER agoraToken)
    Q_PROPERTY(QString tencentSig MEMBER tencentSig)
    Q_PROPERTY(QString tencentMapKey MEMBER tencentMapKey)
public:
    QString sdkType;
    QString appid;
    QString agoraToken;
    QString tencentSig;
    QString tencentMapKey;
};
