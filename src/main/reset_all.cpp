// reset_all.cpp: every module of the engine back to its start state.
#include "main/reset_all.h"

#include "init/map.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "raycast/casters.h"
#include "render/renderer.h"
#include "vga/vga.h"
#include "view/view.h"

void ResetAll() {
    ResetDriver();
    ResetView();
    ResetKeyboard();
    ResetScreen();
    ResetTables();
    ResetMap();
    ResetBitmaps();
    ResetCasters();
    ResetRenderer();
}
