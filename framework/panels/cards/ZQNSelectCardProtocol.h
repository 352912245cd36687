#pragma once

#include <QString>

// Receives the reward card the teacher picks in the card chooser: the card's
// id, the recipient's user id ("0" for all students) and the card's point
// value (+1, or -1 for a needs-work card).
class ZQNSelectCardProtocol {
public:
    virtual ~ZQNSelectCardProtocol() = default;
    virtual void afterSelectCardWithCardId(const QString& cardId, const QString& userId,
                                           qint64 cardPoint) = 0;
};
