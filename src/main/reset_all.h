// reset_all.h: every module of the engine back to its start state, so that
// the program can run again in the same process: raywalk --play runs a walk
// again from its start to go back to an earlier frame, and the tests and the
// fuzz targets run the engine again and again.
#pragma once

// Every module's Reset: nothing freed (reset the far heap with PlatformInit or
// FarHeapReset). The key bindings are the person's settings, not the engine's,
// and stay.
void ResetAll();
