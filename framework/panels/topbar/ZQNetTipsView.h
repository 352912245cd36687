#pragma once

#include "ui/ZQLayerView.h"

#include <QList>

class QLabel;
class ZQRoleSource;

// The network pop-up: network status and CPU use for everybody, packet loss
// and delay for students, each a black caption with a coloured value beside
// it. The rows are fixed by the role when the pop-up is made.
class ZQNetTipsView : public ZQLayerView {
    Q_OBJECT

public:
    enum Row { Network = 0, Cpu = 1, Loss = 2, Delay = 3 };

    explicit ZQNetTipsView(const ZQRoleSource& role, QWidget* parent = nullptr);

    // 150 × 38 for a teacher, 110 × 76 for a student.
    QSize popupSize() const;
    bool forTeacher() const { return m_forTeacher; }
    // The caption and value of a row; none for a row the pop-up lacks.
    QLabel* caption(Row row) const;
    QLabel* value(Row row) const;

    // A level below 0, a CPU use or delay of 0 and a loss below 0 leave their
    // rows as they are.
    void refreshNetLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost);

private:
    void setValue(Row row, const QString& text, const QColor& colour);
    void layoutRows();

    const ZQRoleSource& m_role;
    const bool m_forTeacher;
    QList<QLabel*> m_captions;
    QList<QLabel*> m_values;
};
