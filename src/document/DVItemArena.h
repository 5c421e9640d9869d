#pragma once
// Memory for the items of one document and their texts. A long article has hundreds of thousands
// of small items, all freed together when the document is cleared; taking them from a few growing
// blocks instead of one heap allocation each keeps loading, writing and clearing fast and the
// items in order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pennaro {

class TDVItemArena {
 public:
  TDVItemArena() = default;
  TDVItemArena(const TDVItemArena&) = delete;
  TDVItemArena& operator=(const TDVItemArena&) = delete;

  // Memory for one item; the item's destructor runs through TDVItemDeleter, which calls Release.
  // blockOffset receives the distance from the start of its block, where OwnerOfBlock finds
  // this arena again.
  void* Allocate(std::size_t size, std::size_t alignment, std::uint32_t& blockOffset) {
    if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
    std::byte* memory = static_cast<std::byte*>(Take(size, alignment));
    const std::size_t offset = static_cast<std::size_t>(memory - blocks_[block_].get());
    if (offset > UINT32_MAX) throw std::bad_alloc();  // only in a reused block of a text of gigabytes
    blockOffset = static_cast<std::uint32_t>(offset);
    ++live_;
    return memory;
  }
  void Release();
  static TDVItemArena* OwnerOfBlock(const std::byte* blockStart) {
    TDVItemArena* owner;
    std::memcpy(&owner, blockStart, sizeof owner);
    return owner;
  }
  // Bytes for an item's text; they live until the next Rewind.
  char* AllocateText(std::size_t size, std::size_t alignment = 1) {
    return static_cast<char*>(Take(size, alignment));
  }
  // Grows the text that ends at end by size bytes where it lies, when it is the last thing taken
  // and its block has room; false otherwise (nothing changes).
  bool ExtendText(const char* end, std::size_t size) {
    if (block_ >= blocks_.size() || end != reinterpret_cast<const char*>(blocks_[block_].get()) + used_) return false;
    if (size > sizes_[block_] - used_) return false;
    used_ += size;
    return true;
  }

  // The document is gone while items made here still live: the last of them frees the arena.
  static void Orphan(std::unique_ptr<TDVItemArena> arena);

  // Reuses the blocks from the start when no item made here is alive any more.
  void Rewind();
  std::size_t LiveItems() const { return live_; }

 private:
  // From the block in use when it has room (the common case, inline), else from the next one.
  void* Take(std::size_t size, std::size_t alignment) {
    if (block_ < blocks_.size()) {
      const std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
      if (start + size <= sizes_[block_]) {
        used_ = start + size;
        return blocks_[block_].get() + start;
      }
    }
    return TakeFromNextBlock(size, alignment);
  }
  void* TakeFromNextBlock(std::size_t size, std::size_t alignment);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t block_ = 0;  // index of the block in use
  std::size_t used_ = 0;   // bytes used in it
  std::size_t live_ = 0;
  bool orphaned_ = false;
};

}  // namespace pennaro
