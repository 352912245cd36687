#pragma once

#include "http/ZQRequest.h"

#include <functional>

class ZQRoleSource;

// The state of the help tickets raised in a classroom, as one status text.
class ZQMHelpStatusRequest : public ZQRequest {
public:
    // Turns a key of the help string table into its text.
    using HelpText = std::function<QString(const QString& key)>;

    // Without a help text the status is the role's help table's text.
    ZQMHelpStatusRequest(const ZQRoleSource& role, QString roomId, HelpText helpText = {});

    const QString& roomId() const { return m_roomId; }

    // The role's status endpoint (read when sent) followed by the room id,
    // percent-encoded.
    QString requestUrl() const override;
    // A non-empty list of tickets.
    bool validResponse(const QJsonValue& response) const override {
        return response.isArray() && !response.toArray().isEmpty();
    }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
    // The status text (a QString) after walking the tickets in order.
    QVariant parseJSON(const QJsonValue& data) override;

    bool isBeingHandled() const { return m_beingHandled; }

private:
    const ZQRoleSource& m_role;
    QString m_roomId;
    HelpText m_helpText;
    bool m_beingHandled = false;
};
