/*
 * A reply table whose getters read a set member or the received buffer through the base class, and
 * whose add methods write the getters' results.
 */
#pragma once

#include "ZQFlatTable.h"

// The service's reply, carried serialised in a package's body.
class ZQTcpRespBody : public ZQFlatTable {
public:
    ZQTcpRespBody();
    explicit ZQTcpRespBody(Unlaid) {}

    QString code() const { return fb_getString(4, m_code); }
    void setCode(const QString& code) { m_code = code; }
    QString data() const { return fb_getString(6, m_data); }
    void setData(const QString& data) { m_data = data; }
    QString message() const { return fb_getString(8, m_message); }
    void setMessage(const QString& message) { m_message = message; }
    quint64 serverTime() const { return fb_get<quint64>(10, m_serverTime); }
    void setServerTime(quint64 serverTime) { m_serverTime = serverTime; }

    // The second number is the field's slot and the third its place in the table. The
    // constructor's sizes 4, 4, 4 and 8 must match these places: 4, 8, 12, then 16.
    void add_code() { fb_addString(code(), 4, 4); }
    void add_data() { fb_addString(data(), 6, 8); }
    void add_message() { fb_addString(message(), 8, 12); }
    void add_serverTime() { fb_add<quint64>(serverTime(), 10, 16); }

protected:
    void addFields() override;

private:
    QString m_code;
    QString m_data;
    QString m_message;
    quint64 m_serverTime = 0;
};
