/*
 * Queues one user's sound, giving up the oldest frame on overflow and merging two when catching
 * up.
 */
#include "ZQRtcPlayoutQueue.h"

#include <utility>

void ZQRtcPlayoutQueue::push(QVector<qint16> frame) {
    m_frames.push_back(std::move(frame));
    while (m_frames.size() > MaxFrames)
        m_frames.pop_front();
}

QVector<qint16> ZQRtcPlayoutQueue::take() {
    // Counts what stays behind after this frame: 3 waiting give 2, none give -1, hence the signed
    // cast.
    const bool catchUp = m_catchUp.spare(qsizetype(m_frames.size()) - 1, 1);
    if (m_frames.empty())
        return {};
    QVector<qint16> frame = std::move(m_frames.front());
    m_frames.pop_front();
    if (!catchUp || m_frames.empty())
        return frame;
    QVector<qint16> next = std::move(m_frames.front());
    m_frames.pop_front();
    return ZQRtcCatchUp::fade(std::move(frame), next);
}

void ZQRtcPlayoutQueue::clear() {
    m_frames.clear();
    m_catchUp.reset();
}
