#pragma once

#include "http/ZQAPIConstants.h"
#include "http/ZQRequest.h"
#include "model/Enviroment.h"

// The version reminder list; made with requestWithParameters<ZQDevRemindRequest>().
class ZQDevRemindRequest : public ZQRequest {
public:
    QString requestUrl() const override { return Enviroment::decorateURLString(ZQ_DEV_REMIND_API()); }
};
