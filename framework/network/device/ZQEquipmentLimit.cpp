/*
 * Adds each sample to a running total and passes itself to the stored handler once the count
 * reaches the base count.
 */
#include "ZQEquipmentLimit.h"

ZQEquipmentLimit::ZQEquipmentLimit(Handler handler)
    : m_handler(std::move(handler)) {}

void ZQEquipmentLimit::updateCpuMessageWith(const QVariant& sample) {
    bool ok = false;
    const float value = sample.toFloat(&ok);
    m_cpuUsageTotal += ok ? value : 0.0f;
    ++m_counter;
    if (m_counter >= m_baseCount && m_handler) {
        // Cleared first: the handler runs once even if it feeds another sample.
        Handler handler = std::move(m_handler);
        m_handler = nullptr;
        handler(*this);
    }
}

// Before the first sample the divisor is 1, so the average is 0 instead of a division by zero.
float ZQEquipmentLimit::averageCpuUsage() const {
    return float(m_cpuUsageTotal / double(m_counter == 0 ? 1 : m_counter));
}
