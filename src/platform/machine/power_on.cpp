// power_on.cpp: the power-on state of the parts every backend shares:
// the far heap (far_heap.cpp), the clock (clock.cpp), the frame memory
// (frame_memory.cpp), the keyboard's port and vector with the hooks
// (key_feed.cpp), the live keys' queue (key_delivery.cpp) and the frame pace
// (frame_pace.cpp). The exits, files and messages have nothing to
// reset: the data directory and the program's name are main's to set.
#include "platform/input/key_delivery.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

void PlatformCommonInit(uint32_t heapCapacityBytes) {
    ClockReset();
    FarHeapReset(heapCapacityBytes);
    FrameMemoryReset();
    KeyFeedReset();
    KeyDeliveryReset();
    FramePaceRestart();
}
