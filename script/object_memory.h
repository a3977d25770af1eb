#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace dalu::script {

// The memory of script objects. The interpreter makes and frees small objects
// at a high rate (a number for every arithmetic result, a tokenizer for every
// procedure it runs), so a freed block waits on a free list of its size for
// the next object of that size instead of going back to the heap. Every new
// object is constructed afresh in its block: reuse shares memory, never an
// object. Like the autorelease pool, the lists serve the one thread that runs
// scripts.
//
// The sanitizer builds give every object an allocation of its own, so that a
// use after free is still reported.
class ObjectMemory {
public:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kRecycles = false;
#elif defined(__has_feature)
  static constexpr bool kRecycles = !__has_feature(address_sanitizer);
#else
  static constexpr bool kRecycles = true;
#endif
  // Blocks up to this size are recycled, in steps of kGranule bytes.
  static constexpr std::size_t kMaxRecycledSize = 128;
  static constexpr std::size_t kGranule = 8;
  // The most blocks a list keeps; further ones go back to the heap, so that
  // a script that once built a large structure leaves no large hoard behind.
  static constexpr int kMaxKept = 1024;

  static void* Allocate(std::size_t size) {
    if (!kRecycles || size > kMaxRecycledSize) return ::operator new(size);
    FreeList& list = lists_[ListIndex(size)];
    Block* block = list.first;
    if (!block) return ::operator new(Rounded(size));
    list.first = block->next;
    --list.kept;
    return block;
  }

  static void Free(void* memory, std::size_t size) noexcept {
    if (!kRecycles || size > kMaxRecycledSize) return ::operator delete(memory);
    FreeList& list = lists_[ListIndex(size)];
    if (list.kept == kMaxKept) return ::operator delete(memory);
    list.first = ::new (memory) Block{list.first};
    ++list.kept;
  }

  // The blocks waiting on the list of the size (for tests).
  static int KeptBlocks(std::size_t size) { return lists_[ListIndex(size)].kept; }

private:
  struct Block {
    Block* next;
  };
  // Zero-initialised with the static array that holds them: empty.
  struct FreeList {
    Block* first;
    int kept;
  };

  static constexpr std::size_t Rounded(std::size_t size) {
    return (size + kGranule - 1) / kGranule * kGranule;
  }
  static constexpr std::size_t ListIndex(std::size_t size) { return (size - 1) / kGranule; }

  static inline FreeList lists_[kMaxRecycledSize / kGranule];
};

// The element storage of small collections from the same lists: an array
// made and dropped in a loop costs no trip to the heap either.
template <class T>
struct ObjectAllocator {
  using value_type = T;
  ObjectAllocator() = default;
  template <class U>
  ObjectAllocator(const ObjectAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(ObjectMemory::Allocate(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) noexcept {
    ObjectMemory::Free(memory, count * sizeof(T));
  }
  template <class U>
  bool operator==(const ObjectAllocator<U>&) const {
    return true;
  }
};

}  // namespace dalu::script
