#pragma once

#include <QVariant>
#include <functional>

// Averages processor-use samples and calls its handler once, when enough
// samples have come (the first one, as no count is set).
class ZQEquipmentLimit {
public:
    using Handler = std::function<void(ZQEquipmentLimit&)>;

    explicit ZQEquipmentLimit(Handler handler);

    // A sample that is not a number counts 0.
    void updateCpuMessageWith(const QVariant& sample);
    float averageCpuUsage() const;

    bool isDownLevel() const { return m_isDownLevel; }
    void setIsDownLevel(bool downLevel) { m_isDownLevel = downLevel; }

private:
    Handler m_handler;
    bool m_isDownLevel = false;
    qint64 m_baseCount = 0;
    qint64 m_counter = 0;
    double m_cpuUsageTotal = 0;
};
