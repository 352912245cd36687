/*
 * Reduces the node's textual line type to a number that polls can compare.
 */
#include "ZQRoomSignalModel.h"

#include "http/ZQRequest.h"

qint64 ZQRoomSignalModel::lineType() const {
    return ZQRequest::integerValue(QJsonValue(nodeType)).value_or(0);
}
