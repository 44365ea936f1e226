// maprules.cpp: the usability rules of a world map.
#include "init/maprules.h"

// Checks a map in three passes, one for each rule, and words each kind of fault for a message. The
// passes share one counter, so faults come out grouped by rule, not by cell.
const char* MapFaultReason(MapFault fault) {
    switch (fault) {
    case MapFault::kNoWallNumber:
        return "which is no wall number (1 to 16 in the low six bits)";
    case MapFault::kOpenBorder:
        return "but every outer cell must be solid";
    case MapFault::kSolidStart:
        return "but the start cell must be empty";
    }
    return "";
}

int FindMapProblems(const uint8_t* cells, MapProblem* problems, int capacity) {
    int count = 0;
    const auto add = [&](MapFault fault, int column, int row) {
        // Faults past the capacity are still counted but not stored, so with capacity 0 the array
        // may be null.
        if (count < capacity) {
            problems[count] = MapProblem{fault, static_cast<int16_t>(column),
                                         static_cast<int16_t>(row), cells[column + row * kMapSide]};
        }
        ++count;
    };
    for (int row = 0; row < kMapSide; ++row) {
        for (int column = 0; column < kMapSide; ++column) {
            if (!IsCellValue(cells[column + row * kMapSide])) {
                add(MapFault::kNoWallNumber, column, row);
            }
        }
    }
    for (int row = 0; row < kMapSide; ++row) {
        for (int column = 0; column < kMapSide; ++column) {
            if (IsBorderCell(column, row) && cells[column + row * kMapSide] == 0) {
                add(MapFault::kOpenBorder, column, row);
            }
        }
    }
    // A start cell of 0x40 is reported twice: the first pass finds low six bits of 0, and here it
    // is not empty.
    if (cells[kStartColumn + kStartRow * kMapSide] != 0) {
        add(MapFault::kSolidStart, kStartColumn, kStartRow);
    }
    return count;
}
