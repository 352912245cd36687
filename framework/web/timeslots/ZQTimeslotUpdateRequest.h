/*
 * Describes a post request that names the teacher and the timeslot in its address and hands its
 * parameters to ZQRequest. Any response counts as valid and is passed on unchanged, so judging its
 * content is left to the receiver.
 */
#pragma once

#include "http/ZQRequest.h"

// Confirms one of a teacher's timeslots (a form POST); every reply is taken whole.
class ZQTimeslotUpdateRequest : public ZQRequest {
public:
    ZQTimeslotUpdateRequest(quint64 teacherId, quint64 timeslotId, const QJsonValue& parameters)
        : ZQRequest(parameters)
        , m_teacherId(teacherId)
        , m_timeslotId(timeslotId) {}
    // Both ids have the same type, so the compiler does not notice a swap: the teacher comes
    // first.
    static std::shared_ptr<ZQTimeslotUpdateRequest>
    requestWithTeacherId(quint64 teacherId, quint64 timeslotId, const QJsonValue& parameters) {
        return std::make_shared<ZQTimeslotUpdateRequest>(teacherId, timeslotId, parameters);
    }

    QString requestUrl() const override;
    QString method() const override { return QStringLiteral("post"); }
    bool validResponse(const QJsonValue&) const override { return true; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    quint64 m_teacherId = 0;
    quint64 m_timeslotId = 0;
};
