#pragma once

#include "web/model/Enviroment.h"
#include "web/requests/ZQRequest.h"
#include "web/requests/api/ZQAPIConstants.h"

// The version reminder list; made with requestWithParameters<ZQDevRemindRequest>().
class ZQDevRemindRequest : public ZQRequest {
public:
    QString requestUrl() const override { return Enviroment::decorateURLString(ZQ_DEV_REMIND_API()); }
};
