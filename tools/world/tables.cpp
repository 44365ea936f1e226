// tables.cpp: tables.dat, the fixed-point trigonometric tables.
//
// Ks = 8 * 4096 (a move of 8 world units), Kd = 2^14 and Kv = 2^20, so that
// Kd * Kv / 2^34 = 1 and a distance index is a distance in world units. Every
// entry is rounded to the nearest integer; the entries that would be infinite
// are never read and are 0. Entries are written little-endian.
#include <cmath>

#include "init/tables.h"
#include "platform/platform.h"
#include "view/view.h"
#include "world/files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKs = 8.0 * 4096.0;
constexpr double kKd = 16384.0;
constexpr double kKv = 1048576.0;
constexpr double kSlopeOne = 65536.0;

double Theta(int a) {
    return a * 2.0 * kPi / kFullTurn;
}

void Put(std::vector<uint8_t>& bytes, double value) {
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(std::llround(value)));
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
}

} // namespace

std::vector<uint8_t> MakeTablesFile() {
    std::vector<uint8_t> bytes;
    bytes.reserve(kTablesFileBytes);
    for (int i = 0; i <= kQuarterTurn; ++i) {
        Put(bytes, kKs * std::sin(Theta(i)));
    }
    for (int i = 0; i < kScreenWidth; ++i) {
        Put(bytes, kKv * std::cos(Theta(i - kScreenWidth / 2)));
    }
    const auto parallelToY = [](int a) { return a == kQuarterTurn || a == kThreeQuarterTurn; };
    const auto parallelToX = [](int a) { return a == 0 || a == kHalfTurn; };
    for (int a = 0; a < kFullTurn; ++a) {
        Put(bytes, parallelToY(a) ? 0.0 : kSlopeOne * std::sin(Theta(a)) / std::cos(Theta(a)));
    }
    for (int a = 0; a < kFullTurn; ++a) {
        Put(bytes, parallelToX(a) ? 0.0 : kSlopeOne * std::cos(Theta(a)) / std::sin(Theta(a)));
    }
    for (int a = 0; a < kFullTurn; ++a) {
        Put(bytes, parallelToY(a) ? 0.0 : kKd / std::cos(Theta(a)));
    }
    for (int a = 0; a < kFullTurn; ++a) {
        Put(bytes, parallelToX(a) ? 0.0 : kKd / std::sin(Theta(a)));
    }
    return bytes;
}

bool WriteTablesFile(const std::string& dir) {
    return WriteFileBytes(dir + "/tables.dat", MakeTablesFile());
}
