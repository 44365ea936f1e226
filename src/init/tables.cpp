// tables.cpp: the trigonometric tables and the direction vector.
//
// tables.dat holds six tables of little-endian 32-bit entries back to back;
// the two per-cell step tables are derived here from the slope tables.
#include "init/tables.h"

#include <cstdio>

#include "platform/platform.h"
#include "vga/vga.h"

int32_t* sinTable = nullptr;
int32_t* viewCorrection = nullptr;
int32_t* tanTable = nullptr;
int32_t* cotTable = nullptr;
int32_t* xDistTable = nullptr;
int32_t* yDistTable = nullptr;
int32_t* xStepTable = nullptr;
int32_t* yStepTable = nullptr;

namespace {

constexpr uint32_t kSinEntries = 481;
constexpr uint32_t kViewEntries = 320;
constexpr uint32_t kAngleEntries = kFullTurn;

int32_t* AllocTable(uint32_t entries) {
    return static_cast<int32_t*>(FarAlloc(entries * 4u));
}

// Reads one table as a block and turns its little-endian bytes into entries
// in place, whatever the host's byte order. Returns the bytes delivered.
uint32_t ReadTable(std::FILE* file, int32_t* table, uint32_t entries) {
    auto* bytes = reinterpret_cast<uint8_t*>(table);
    const size_t got = std::fread(bytes, 1, entries * 4u, file);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* b = bytes + 4u * i;
        const uint32_t value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                               (static_cast<uint32_t>(b[2]) << 16) |
                               (static_cast<uint32_t>(b[3]) << 24);
        table[i] = static_cast<int32_t>(value);
    }
    return static_cast<uint32_t>(got);
}

int32_t Negate(int32_t value) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

} // namespace

int16_t LoadTables() {
    sinTable = AllocTable(kSinEntries);
    if (sinTable == nullptr) {
        return 0;
    }
    std::FILE* file = Sys_OpenFile(kTablesFile, "rb");
    if (file == nullptr) {
        SetTextMode();
        std::fprintf(stderr, "\nCouldn't open file '%s'!\n", kTablesFile);
        Sys_Exit(1);
    }
    uint32_t delivered = ReadTable(file, sinTable, kSinEntries);

    tanTable = AllocTable(kAngleEntries);
    cotTable = AllocTable(kAngleEntries);
    yDistTable = AllocTable(kAngleEntries);
    xDistTable = AllocTable(kAngleEntries);
    yStepTable = AllocTable(kAngleEntries);
    xStepTable = AllocTable(kAngleEntries);
    viewCorrection = AllocTable(kViewEntries);
    if (tanTable == nullptr || cotTable == nullptr || yDistTable == nullptr ||
        xDistTable == nullptr || yStepTable == nullptr || xStepTable == nullptr ||
        viewCorrection == nullptr) {
        std::fclose(file);
        return 0;
    }

    delivered += ReadTable(file, viewCorrection, kViewEntries);
    delivered += ReadTable(file, tanTable, kAngleEntries);
    delivered += ReadTable(file, cotTable, kAngleEntries);
    delivered += ReadTable(file, xDistTable, kAngleEntries);
    delivered += ReadTable(file, yDistTable, kAngleEntries);
    std::fclose(file);
    // A short file would leave the tables' tails zero: slopes of 0 and rays of
    // length 0 that the casters and the probe cannot use.
    if (delivered < kTablesFileBytes) {
        SetTextMode();
        std::fprintf(stderr, "\nFile '%s' is too short: %u bytes, %u needed!\n", kTablesFile,
                     static_cast<unsigned>(delivered), static_cast<unsigned>(kTablesFileBytes));
        Sys_Exit(1);
    }

    for (uint32_t a = 0; a < kAngleEntries; ++a) {
        xStepTable[a] = static_cast<int32_t>(static_cast<uint32_t>(tanTable[a]) << 6);
        yStepTable[a] = static_cast<int32_t>(static_cast<uint32_t>(cotTable[a]) << 6);
    }
    return 1;
}

void SetDirection(int16_t angle) {
    // sinTable holds a quarter wave: each quarter of the turn reads it forwards
    // for one component and backwards for the other.
    const int32_t* s = sinTable;
    if (angle <= kQuarterTurn) {
        stepY = s[angle];
        stepX = s[kQuarterTurn - angle];
    } else if (angle <= kHalfTurn) {
        stepY = s[kHalfTurn - angle];
        stepX = Negate(s[angle - kQuarterTurn]);
    } else if (angle <= kThreeQuarterTurn) {
        stepY = Negate(s[angle - kHalfTurn]);
        stepX = Negate(s[kThreeQuarterTurn - angle]);
    } else {
        stepY = Negate(s[kFullTurn - angle]);
        stepX = s[angle - kThreeQuarterTurn];
    }
}

void ResetTables() {
    sinTable = nullptr;
    viewCorrection = nullptr;
    tanTable = nullptr;
    cotTable = nullptr;
    xDistTable = nullptr;
    yDistTable = nullptr;
    xStepTable = nullptr;
    yStepTable = nullptr;
}
