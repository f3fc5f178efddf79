// The data that hive_tool's "churn" command writes, round after round: its
// size changes every round, so a torn hive would show, and the bytes say
// which round wrote them, so a mixed-up value would show too.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

inline size_t ChurnSize(uint32_t round) {
    return 4 + 1000 + (round * 7919u) % 150000u;
}

inline std::vector<uint8_t> ChurnData(uint32_t round) {
    std::vector<uint8_t> data(ChurnSize(round), static_cast<uint8_t>(round));
    for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(round >> (8 * i));
    return data;
}

// The round that wrote `data`, or -1 if no round writes exactly these bytes.
inline int64_t ChurnRound(const std::vector<uint8_t>& data) {
    if (data.size() < 4) return -1;
    uint32_t round =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    return data == ChurnData(round) ? round : -1;
}

}  // namespace support
