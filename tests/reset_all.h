// reset_all.h: every module of the engine back to its start state, for the
// tests and the fuzz targets that run the engine again and again in one process.
#pragma once

// Every module's Reset: nothing freed (reset the far heap with PlatformInit or
// FarHeapReset).
void ResetAll();
