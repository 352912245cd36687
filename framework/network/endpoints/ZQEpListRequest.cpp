/*
 * Takes the address for posted network records from the API constants.
 */
#include "ZQEpListRequest.h"

#include "http/ZQAPIConstants.h"

QString ZQPingDataRequest::requestUrl() const {
    return ZQ_PING_DATA_API();
}
