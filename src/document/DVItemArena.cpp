#include "document/DVItemArena.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace pennaro {

namespace {

constexpr std::size_t kFirstBlockSize = 128;  // small: every table cell and note is a document too
constexpr std::size_t kLargestBlockSize = 1024 * 1024;
// Each block starts with the arena's address, for items to find their arena by.
constexpr std::size_t kBlockHeader = sizeof(TDVItemArena*);

std::size_t AlignUp(std::size_t n, std::size_t alignment) { return (n + alignment - 1) & ~(alignment - 1); }

}  // namespace

void* TDVItemArena::TakeFromNextBlock(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (block_ < blocks_.size()) {
      const std::size_t start = AlignUp(used_, alignment);
      if (start + size <= sizes_[block_]) {
        used_ = start + size;
        return blocks_[block_].get() + start;
      }
      if (block_ + 1 < blocks_.size()) {
        ++block_;
        used_ = kBlockHeader;
        continue;
      }
    }
    // Two small blocks, then doubling: most cells and notes hold one to three items.
    std::size_t next = sizes_.size() < 2 ? kFirstBlockSize : std::min(sizes_.back() * 2, kLargestBlockSize);
    if (next < kBlockHeader + size) next = AlignUp(kBlockHeader + size, alignof(std::max_align_t));
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(next));
    sizes_.push_back(next);
    block_ = blocks_.size() - 1;
    TDVItemArena* owner = this;
    std::memcpy(blocks_.back().get(), &owner, sizeof owner);  // read back by OwnerOfBlock
    used_ = kBlockHeader;
  }
}

void TDVItemArena::Release() {
  if (--live_ == 0 && orphaned_) delete this;
}

void TDVItemArena::Orphan(std::unique_ptr<TDVItemArena> arena) {
  if (!arena || arena->live_ == 0) return;  // freed by the unique_ptr
  arena->orphaned_ = true;
  (void)arena.release();
}

void TDVItemArena::Rewind() {
  if (live_ != 0) return;
  block_ = 0;
  used_ = kBlockHeader;
}

}  // namespace pennaro
