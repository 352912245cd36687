/*
 * Decorates the stored address anew each time the URL is requested.
 */
#include "ZQCommonRequest.h"

#include "web/model/Enviroment.h"

QString ZQCommonRequest::requestUrl() const {
    return Enviroment::decorateURLString(m_url);
}
