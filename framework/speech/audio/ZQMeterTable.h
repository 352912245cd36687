#pragma once

#include <vector>

// Turns a level in decibels into a 0-1 value for a level meter: below the
// floor 0, at 0 dB and above 1, between them a table of
// ((10^(dB/20) - floor amplitude) / (1 - floor amplitude))^(1/root).
class ZQMeterTable {
public:
    explicit ZQMeterTable(float minDecibels = -80.0f, int tableSize = 400, float root = 2.0f);

    float valueAt(float decibels) const;
    bool hasTable() const { return !m_table.empty(); }
    float entry(int index) const { return m_table.at(size_t(index)); }

private:
    float m_minDecibels;
    float m_decibelResolution;
    float m_scaleFactor;
    std::vector<float> m_table;
};
