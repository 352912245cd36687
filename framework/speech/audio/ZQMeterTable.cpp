/*
 * Computes a root-shaped amplitude curve once, so that a reading costs one multiplication and a
 * table lookup. Arguments the constructor rejects leave the table empty.
 */
#include "ZQMeterTable.h"

#include <QDebug>
#include <cmath>

ZQMeterTable::ZQMeterTable(float minDecibels, int tableSize, float root)
    : m_minDecibels(minDecibels)
    , m_decibelResolution(minDecibels / float(tableSize - 1))
    , m_scaleFactor(1.0f / m_decibelResolution) {
    if (!(minDecibels < 0)) {
        qWarning() << "MeterTable inMinDecibels must be negative";
        return;
    }
    if (tableSize < 2 || !(root > 0))
        return;
    const double minAmp = std::pow(10.0, 0.05 * minDecibels);
    const double ampRange = 1.0 - minAmp;
    const double inverseRoot = 1.0 / root;
    m_table.resize(size_t(tableSize));
    for (int i = 0; i < tableSize; ++i) {
        const double decibels = i * double(m_decibelResolution);
        const double amp = std::pow(10.0, 0.05 * decibels);
        m_table[size_t(i)] = float(std::pow((amp - minAmp) / ampRange, inverseRoot));
    }
}

float ZQMeterTable::valueAt(float decibels) const {
    if (std::isnan(decibels) || decibels < m_minDecibels)
        return 0;
    if (decibels >= 0)
        return 1;
    if (m_table.empty())
        return 0;
    // Level and factor are both negative, so the index is not: with the defaults, -40 dB times
    // -4.9875 is 199.5, which truncates to entry 199. The floor of -80 dB lands on about 399, the
    // last entry, and the clamp absorbs float rounding there.
    const long index = long(decibels * m_scaleFactor);
    return m_table[size_t(qBound(0L, index, long(m_table.size()) - 1))];
}
