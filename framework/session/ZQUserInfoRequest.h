#pragma once

#include "http/ZQRequest.h"

// The logged-in user's profile. The teacher and the student services answer
// success differently ("code" 0 and 200); each reply is held to its own code.
class ZQUserInfoRequest : public ZQRequest {
public:
    explicit ZQUserInfoRequest(quint64 userType = 0)
        : m_userType(userType) {}
    static std::shared_ptr<ZQUserInfoRequest> requestWithUserType(quint64 userType) {
        return std::make_shared<ZQUserInfoRequest>(userType);
    }

    quint64 userType() const { return m_userType; }

    // Empty for a type other than student (0) and teacher (1): such a request fails.
    QString requestUrl() const override;
    bool validResponse(const QJsonValue& response) const override;
    // A ZQUser, or nothing when the data is not an object.
    QVariant parseJSON(const QJsonValue& data) override;

private:
    quint64 m_userType = 0;
};
