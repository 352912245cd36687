#pragma once

#include "ZQFlatTable.h"

// The root table of every message between the speech client and the scoring
// service: header entries (ZQTcpHeader) and a byte body.
class ZQTcpPackage : public ZQFlatTable {
public:
    ZQTcpPackage();
    explicit ZQTcpPackage(Unlaid) {}

    std::shared_ptr<ZQFlatMutableArray> header() const;
    void setHeader(std::shared_ptr<ZQFlatMutableArray> header) { m_header = std::move(header); }
    // Signed 8-bit values, one per body byte.
    std::shared_ptr<ZQFlatMutableArray> body() const;
    void setBody(std::shared_ptr<ZQFlatMutableArray> body) { m_body = std::move(body); }
    // The body's bytes straight from the buffer, without a list per byte.
    QByteArray bodyData() const;
    // Sets the body from bytes; written exactly as the list of their values.
    void setBodyData(const QByteArray& bytes) { m_bodyData = bytes; }

    void add_header() { fb_addTables(header(), 4, 4); }
    void add_body();

    // The root check, and every header entry, text and the body bounded by the
    // bytes that remain.
    static bool verify(const QByteArray& bytes);

protected:
    void addFields() override;

private:
    mutable std::shared_ptr<ZQFlatMutableArray> m_header;
    mutable std::shared_ptr<ZQFlatMutableArray> m_body;
    QByteArray m_bodyData;
};
