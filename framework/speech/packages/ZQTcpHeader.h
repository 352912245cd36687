#pragma once

#include "ZQFlatTable.h"

// One header entry of a speech package: a key and a value text.
class ZQTcpHeader : public ZQFlatTable {
public:
    ZQTcpHeader();
    explicit ZQTcpHeader(Unlaid) {}
    ZQTcpHeader(const QString& key, const QString& value);

    QString key() const { return fb_getString(4, m_key); }
    void setKey(const QString& key) { m_key = key; }
    QString value() const { return fb_getString(6, m_value); }
    void setValue(const QString& value) { m_value = value; }

    void add_key() { fb_addString(key(), 4, 4); }
    void add_value() { fb_addString(value(), 6, 8); }

protected:
    void addFields() override;

private:
    QString m_key;
    QString m_value;
};
