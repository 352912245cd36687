/*
 * Lays out two 4-byte offset slots and writes key, then value, behind them.
 */
#include "ZQTcpHeader.h"

ZQTcpHeader::ZQTcpHeader() {
    layOutEmptyTable({4, 4});
}

ZQTcpHeader::ZQTcpHeader(const QString& key, const QString& value)
    : ZQTcpHeader() {
    m_key = key;
    m_value = value;
}

void ZQTcpHeader::addFields() {
    add_key();
    add_value();
}
