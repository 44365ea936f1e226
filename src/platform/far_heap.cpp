// far_heap.cpp: the far heap (farcalloc, farfree, farcoreleft) and its
// capacity from RAYWALK_HEAP (platform.h): blocks from the C heap, counted
// against the capacity.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/platform.h"

namespace {

uint32_t heapCapacity = kFarHeapDefault;
uint32_t heapUsed = 0;
// Live blocks and their sizes. Reserved once so that no allocation of the
// main loop (there is none) could hide in a rehash.
std::unordered_map<void*, uint32_t>& LiveBlocks() {
    static std::unordered_map<void*, uint32_t> blocks(64);
    return blocks;
}

} // namespace

void* FarAlloc(uint32_t bytes) {
    if (bytes == 0 || bytes > kFarBlockMax || bytes > heapCapacity - heapUsed) {
        return nullptr;
    }
    void* block = std::calloc(1, bytes);
    if (block == nullptr) {
        return nullptr;
    }
    LiveBlocks().emplace(block, bytes);
    heapUsed += bytes;
    return block;
}

void FarFree(void* block) {
    if (block == nullptr) {
        return;
    }
    auto& blocks = LiveBlocks();
    const auto found = blocks.find(block);
    if (found == blocks.end()) {
        return; // not ours: never freed twice
    }
    heapUsed -= found->second;
    blocks.erase(found);
    std::free(block);
}

uint32_t FarCoreLeft() {
    return heapCapacity - heapUsed;
}

uint32_t FarLiveBlocks() {
    return static_cast<uint32_t>(LiveBlocks().size());
}

void FarHeapReset(uint32_t capacity) {
    for (auto& [block, bytes] : LiveBlocks()) {
        std::free(block);
    }
    LiveBlocks().clear();
    heapUsed = 0;
    heapCapacity = capacity;
}

bool FarHeapCapacityFromEnv(uint32_t* capacity) {
    const char* text = std::getenv("RAYWALK_HEAP");
    if (text == nullptr) {
        *capacity = kFarHeapDefault;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    const bool digitsOnly = text[0] >= '0' && text[0] <= '9' && end != text && *end == '\0';
    if (!digitsOnly || errno == ERANGE || value > 0xFFFFFFFFull) {
        std::fprintf(stderr,
                     "%s: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, "
                     "not '%s'\n",
                     programName, PrintableText(text).c_str());
        return false;
    }
    *capacity = static_cast<uint32_t>(value);
    return true;
}
