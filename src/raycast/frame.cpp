// frame.cpp: the frame caster. (stub: being written)
#include "raycast/frame.h"

#include "render/renderer.h"

ColumnEntry columns[kColumns];

void CastColumns() {}
void CastFrame() {
    CastColumns();
    DrawColumns();
}
void ResetFrame() {}
