#include "platform/internal/bullet_heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <LinearMath/btAlignedAllocator.h>

namespace splitrace::platform {

namespace {

// Every block starts with a header of this size: where the system's block begins, and its size
// class (0 for a block too large to keep). It keeps what follows 16-byte aligned, as Bullet's SIMD
// types need.
constexpr std::size_t header = 16;
constexpr std::size_t granule = 16;
constexpr std::size_t classes = 256;  // blocks of up to 4 KB are kept

struct Header {
    void* base;
    std::size_t size_class;
};
static_assert(sizeof(Header) <= header);

struct Heap {
    std::mutex mutex;  // Bullet runs on the main thread; a loader thread may build shapes
    void* free_lists[classes + 1] = {};
};

Heap& heap() {
    static Heap* const instance = new Heap;  // never destroyed: Bullet may free after exit starts
    return *instance;
}

void* bullet_alloc(std::size_t size, int alignment) {
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : granule;
    const std::size_t size_class = (size + granule - 1) / granule;
    if (align <= granule && size_class >= 1 && size_class <= classes) {
        Heap& h = heap();
        {
            std::lock_guard lock(h.mutex);
            if (void* block = h.free_lists[size_class]) {
                std::memcpy(&h.free_lists[size_class], static_cast<char*>(block) + header, sizeof(void*));
                return static_cast<char*>(block) + header;
            }
        }
        void* base = std::malloc(header + size_class * granule);
        if (!base) return nullptr;
        const Header tag{base, size_class};
        std::memcpy(base, &tag, sizeof tag);
        return static_cast<char*>(base) + header;
    }
    // Too large to keep, or a stricter alignment: room to align, and the header just before.
    const std::size_t pad = align > granule ? align : granule;
    void* base = std::malloc(size + header + pad);
    if (!base) return nullptr;
    auto address = reinterpret_cast<std::uintptr_t>(base) + header;
    address = (address + pad - 1) / pad * pad;
    const Header tag{base, 0};
    std::memcpy(reinterpret_cast<char*>(address) - header, &tag, sizeof tag);
    return reinterpret_cast<void*>(address);
}

void bullet_free(void* memory) {
    if (!memory) return;
    char* block = static_cast<char*>(memory) - header;
    Header tag;
    std::memcpy(&tag, block, sizeof tag);
    if (tag.size_class == 0) {
        std::free(tag.base);
        return;
    }
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    std::memcpy(memory, &h.free_lists[tag.size_class], sizeof(void*));
    h.free_lists[tag.size_class] = block;
}

}  // namespace

void install_bullet_heap() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(bullet_alloc, bullet_free);
        return true;
    }();
    (void)installed;
}

}  // namespace splitrace::platform
