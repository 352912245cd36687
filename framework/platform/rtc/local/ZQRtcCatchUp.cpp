/*
 * Keeps the smallest surplus seen over a window of ticks and calls a frame due when even that
 * minimum held one; either way a new window begins.
 */
#include "ZQRtcCatchUp.h"

#include <algorithm>

bool ZQRtcCatchUp::spare(qsizetype beyond, qsizetype frame) {
    beyond = std::max<qsizetype>(0, beyond);
    // A negative minimum marks a window without a reading yet.
    m_fewest = m_fewest < 0 ? beyond : std::min(m_fewest, beyond);
    if (++m_ticks < WatchTicks)
        return false;
    const bool due = m_fewest >= frame;
    reset();
    return due;
}

void ZQRtcCatchUp::reset() {
    m_fewest = -1;
    m_ticks = 0;
}

QVector<qint16> ZQRtcCatchUp::fade(QVector<qint16> first, const QVector<qint16>& second) {
    const qsizetype length = std::min(first.size(), second.size());
    for (qsizetype i = 0; i < length; ++i) {
        const double into = double(i) / double(length);
        first[i] = qint16(double(first[i]) * (1.0 - into) + double(second[i]) * into);
    }
    return first;
}
