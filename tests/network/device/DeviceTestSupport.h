#pragma once

#include <QString>
#include <QStringList>

// /proc/stat with the given per-processor tick columns (user nice system idle ...).
inline QString procStat(const QStringList& perCpu) {
    QString text = QStringLiteral("cpu  0 0 0 0 0 0 0 0 0 0\n");
    for (int i = 0; i < perCpu.size(); ++i)
        text += QStringLiteral("cpu%1 %2\n").arg(i).arg(perCpu[i]);
    return text + QStringLiteral("intr 12345 0 0\nctxt 999\n");
}
