#include "ZQEpListRequest.h"

#include "web/requests/api/ZQAPIConstants.h"

QString ZQPingDataRequest::requestUrl() const {
    return ZQ_PING_DATA_API();
}
