// maze.cpp: the seeded maze.
#include "world/maze.h"

#include <vector>

#include "init/maprules.h"
#include "platform/platform.h"

namespace {

// Mulberry32 (Tommy Ettinger's 32-bit generator): a 32-bit state that steps
// by 0x6D2B79F5, mixed by two multiplications and three shifts, every
// product wrapping in 32 bits. Its draws below stand for the fraction
// value / 2^32, and every use of one is that fraction's, exactly.
struct Mulberry32 {
    uint32_t state;

    uint32_t Next() {
        state += 0x6D2B79F5u;
        uint32_t z = state;
        z = (z ^ (z >> 15)) * (z | 1u);
        z ^= z + (z ^ (z >> 7)) * (z | 61u);
        return z ^ (z >> 14);
    }
    // floor(fraction * n): 0..n-1.
    uint32_t Below(uint32_t n) {
        return static_cast<uint32_t>((static_cast<uint64_t>(Next()) * n) >> 32);
    }
    // fraction < 0.8, 0.8 as the nearest double (a shade above 0.8): the
    // draws up to 3435973836 of 2^32.
    bool FourInFive() { return Next() <= 3435973836u; }
};

constexpr int kRooms = 31; // rooms in a row and rows of rooms: columns and rows 1, 3, ..., 61

int RoomCell(int x, int y) {
    return (2 * x + 1) + (2 * y + 1) * kMapSide;
}

} // namespace

bool ParseMazeSeed(const std::string& text, uint32_t* seed, std::string* why) {
    uint64_t value = 0;
    bool ok = !text.empty();
    for (const char c : text) {
        ok = ok && c >= '0' && c <= '9' && value <= 0xFFFFFFFFu;
        value = ok ? value * 10 + static_cast<uint64_t>(c - '0') : 0;
    }
    if (!ok || value > 0xFFFFFFFFu) {
        *why = "a seed is a whole number 0 to 4294967295, not '" + PrintableText(text) + "'";
        return false;
    }
    *seed = static_cast<uint32_t>(value);
    return true;
}

void MakeMaze(uint32_t seed, uint8_t* cells) {
    Mulberry32 random{seed};
    uint8_t walls[2];
    walls[0] = static_cast<uint8_t>(1 + random.Below(kWallTextures));
    walls[1] = static_cast<uint8_t>(1 + random.Below(kWallTextures));
    for (int i = 0; i < kMapCells; ++i) {
        cells[i] = walls[random.FourInFive() ? 0 : 1];
    }
    // The walk: from the room on top of the stack to one of its neighbours
    // (left, right, up, down) not yet seen, at random, opening the wall
    // between; back a room when there is none.
    std::vector<uint8_t> seen(kRooms * kRooms, 0);
    std::vector<int> stack(1, 0);
    seen[0] = 1;
    cells[kStartColumn + kStartRow * kMapSide] = 0;
    while (!stack.empty()) {
        const int room = stack.back();
        const int rx = room % kRooms, ry = room / kRooms;
        const int around[4][2] = {{rx - 1, ry}, {rx + 1, ry}, {rx, ry - 1}, {rx, ry + 1}};
        int next[4];
        uint32_t count = 0;
        for (const auto& n : around) {
            if (n[0] >= 0 && n[1] >= 0 && n[0] < kRooms && n[1] < kRooms &&
                seen[static_cast<size_t>(n[0] + n[1] * kRooms)] == 0) {
                next[count++] = n[0] + n[1] * kRooms;
            }
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int chosen = next[random.Below(count)];
        const int x = chosen % kRooms, y = chosen / kRooms;
        seen[static_cast<size_t>(chosen)] = 1;
        cells[(rx + x + 1) + (ry + y + 1) * kMapSide] = 0; // the wall between
        cells[RoomCell(x, y)] = 0;
        stack.push_back(chosen);
    }
}
