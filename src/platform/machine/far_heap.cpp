// far_heap.cpp: the far heap (farcalloc, farfree, farcoreleft) and its
// capacity from RAYWALK_HEAP (platform.h): blocks from the C heap, counted
// against the capacity.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/platform.h"

namespace {

uint32_t heapCapacity = kFarHeapDefault;
uint32_t heapUsed = 0;
uint32_t heapResets = 0;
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
    ++heapResets; // unsigned: wraps, as defined
}

uint32_t FarHeapResets() {
    return heapResets;
}

bool FarHeapCapacityFromEnv(uint32_t* capacity) {
    const char* text = std::getenv("RAYWALK_HEAP");
    const std::string value = text != nullptr ? text : "";
    return FarHeapCapacityFromText(text != nullptr ? &value : nullptr, capacity);
}

bool FarHeapCapacityFromText(const std::string* text, uint32_t* capacity) {
    if (text == nullptr) {
        *capacity = kFarHeapDefault;
        return true;
    }
    // Decimal digits only, at most 4294967295.
    uint64_t value = 0;
    bool ok = !text->empty();
    for (size_t i = 0; ok && i < text->size(); ++i) {
        const char c = (*text)[i];
        ok = c >= '0' && c <= '9';
        value = value * 10 + static_cast<uint64_t>(c - '0');
        ok = ok && value <= 0xFFFFFFFFull;
    }
    if (!ok) {
        std::fprintf(stderr,
                     "%s: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, "
                     "not '%s'\n",
                     programName, PrintableText(*text).c_str());
        return false;
    }
    *capacity = static_cast<uint32_t>(value);
    return true;
}
