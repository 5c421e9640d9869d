#pragma once
// The checkpoints of a document linked in item order. Items are inserted, deleted and moved
// between documents in runs, so the chain is spliced a piece at a time: a piece is a run of
// checkpoints still linked to each other, its first and last given.
#include "document/DVItem.h"

namespace pennaro {

class TDVCheckpointChain {
 public:
  TDVCPInfo* First() const { return first_; }
  TDVCPInfo* Last() const { return last_; }

  // Links the piece head .. tail in after prev, or at the front when prev is null.
  void InsertAfter(TDVCPInfo* prev, TDVCPInfo& head, TDVCPInfo& tail) {
    TDVCPInfo* next = prev ? prev->Next : first_;
    head.Prev = prev;
    tail.Next = next;
    if (prev)
      prev->Next = &head;
    else
      first_ = &head;
    if (next)
      next->Prev = &tail;
    else
      last_ = &tail;
  }
  void Append(TDVCPInfo& cp) { InsertAfter(last_, cp, cp); }

  // Unlinks the piece head .. tail from the chain; it stays linked within itself.
  void Remove(TDVCPInfo& head, TDVCPInfo& tail) {
    if (head.Prev)
      head.Prev->Next = tail.Next;
    else
      first_ = tail.Next;
    if (tail.Next)
      tail.Next->Prev = head.Prev;
    else
      last_ = head.Prev;
    head.Prev = nullptr;
    tail.Next = nullptr;
  }

 private:
  TDVCPInfo* first_ = nullptr;
  TDVCPInfo* last_ = nullptr;
};

}  // namespace pennaro
