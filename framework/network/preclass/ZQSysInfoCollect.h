#pragma once

#include <QString>
#include <QVariantMap>

class ZQClassroomContext;
class ZQLocationManager;
class ZQRequestManager;

// System facts gathered without the pre-class test's tasks.
class ZQSysInfoCollect {
public:
    // The teacher-recruitment device test's facts: {"os", "Adress", "city",
    // "Ip", "FPS", "BPS", "Cpu", "ram", "vpnConnected"}; the location texts
    // are absent when the holder has none.
    static QVariantMap runForTRTest(const ZQClassroomContext& classroom, const ZQLocationManager& location);
    // A classroom's system facts posted to its terminal-information endpoint,
    // the outcome ignored; nothing for an empty classroom id. No component calls it.
    static void run(const QString& classroomId, ZQRequestManager& sender, quint64 userId,
                    const ZQLocationManager& location);
    // The facts run() posts.
    static QVariantMap classroomFacts(quint64 userId, const ZQLocationManager& location);
    // The processor's name from the kernel; empty when it names none.
    static QString getCpuModelName();
};
