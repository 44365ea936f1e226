// maze.h: the seeded maze a world can start from (raywalk-map maze, and the
// page's workshop's "a maze"): the same seed gives the same maze on every
// machine and in the page's WebAssembly, its arithmetic fixed-width unsigned.
//
// The maze's rooms are the cells at odd columns and rows 1..61, opened one
// into the next by a depth-first walk from the start cell (1, 1), so that its
// corridors are a cell wide and every open cell is reached from the start; its
// walls (the border, and column and row 62, among them) are of two textures
// the seed picks, the first four times as often as the second.
#pragma once

#include <cstdint>
#include <string>

// The seed of --seed and the workshop's field: a whole number 0 to
// 4294967295, in decimal digits and nothing else. False with `why` saying so.
bool ParseMazeSeed(const std::string& text, uint32_t* seed, std::string* why);
// The maze of `seed` into `cells` (4096 bytes, column + 64 * row).
void MakeMaze(uint32_t seed, uint8_t* cells);
