/*
 * Passes the stored URL through Enviroment::decorateURLString at each call.
 */
#include "ZQCommonRequest.h"

#include "model/Enviroment.h"

QString ZQCommonRequest::requestUrl() const {
    return Enviroment::decorateURLString(m_url);
}
