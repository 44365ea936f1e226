// init.cpp: the start-up and shut-down sequence.
#include "init/init.h"

#include <cstdio>

#include "init/map.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "render/projection.h"
#include "vga/vga.h"

// Brings up tables, projection, screen, textures, map and keyboard in a fixed order, and on exit
// returns to text mode before freeing the global blocks.
void StartUp() {
    // Zero means a table block could not be allocated; a missing or short file ends the program
    // inside LoadTables.
    if (LoadTables() == 0) {
        std::fprintf(stderr, "\nCould not load trig tables!\n");
        Sys_Exit(1);
    }
    BuildProjection();
    InitScreen();
    LoadBitmaps(kBitmapsFile);
    LoadMap(kMapFile);
    InstallKeyboard();
}

void ShutDown() {
    SetTextMode();
    FreeAll();
}

namespace {
// Takes the pointer by reference, so the global itself becomes null.
template <typename T>
void FreeBlock(T*& block) {
    FarFree(block);
    block = nullptr;
}
} // namespace

void FreeAll() {
    FreeBlock(sinTable);
    FreeBlock(yStepTable);
    FreeBlock(xStepTable);
    FreeBlock(tanTable);
    FreeBlock(cotTable);
    FreeBlock(yDistTable);
    FreeBlock(xDistTable);
    FreeBlock(viewCorrection);
    FreeBlock(xzWalls);
    FreeBlock(yzWalls);
    FreeBlock(map);
    FreeBlock(ScreenBuffer);
    for (int i = 1; i <= kWallTextures; ++i) {
        FreeBlock(wallTextures[i]);
    }
    RestoreKeyboard();
}
