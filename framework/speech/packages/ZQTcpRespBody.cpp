/*
 * Lays out a reply's empty table and writes its fields.
 */
#include "ZQTcpRespBody.h"

ZQTcpRespBody::ZQTcpRespBody() {
    layOutEmptyTable({4, 4, 4, 8});
}

void ZQTcpRespBody::addFields() {
    add_code();
    add_data();
    add_message();
    add_serverTime();
}
