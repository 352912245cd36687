#pragma once

#include <QString>

// Receives the command the teacher picks in the command panel: its number
// (1 to 9), its text and the recipient's user id (0 for all students).
class ZQChineseCmdDelegate {
public:
    virtual ~ZQChineseCmdDelegate() = default;
    virtual void afterSelectCmdWithCmdId(qint64 cmdId, const QString& cmdContent, qint64 studentId) = 0;
};
