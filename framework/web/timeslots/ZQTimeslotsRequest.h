/*
 * Describes a request that carries the teacher's id in its address and passes no parameters to
 * ZQRequest. Any response counts as valid and comes back unchanged, so the receiver has to tell an
 * error reply apart.
 */
#pragma once

#include "http/ZQRequest.h"

// A teacher's timeslots; every reply is taken whole.
class ZQTimeslotsRequest : public ZQRequest {
public:
    // Without an id the address is built for teacher 0.
    explicit ZQTimeslotsRequest(quint64 teacherId = 0)
        : m_teacherId(teacherId) {}
    static std::shared_ptr<ZQTimeslotsRequest> requestWithTeacherId(quint64 teacherId) {
        return std::make_shared<ZQTimeslotsRequest>(teacherId);
    }

    QString requestUrl() const override;
    bool validResponse(const QJsonValue&) const override { return true; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    quint64 m_teacherId = 0;
};
