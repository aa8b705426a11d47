#include "base/link_list.h"

TLinkList::~TLinkList() { Clear(); }

void TLinkList::Clear() {
  TListNode* n = First;
  First = nullptr;
  Last = nullptr;
  count_ = 0;
  cacheNode_ = nullptr;
  cacheIndex_ = -1;
  while (n) {
    // Take the node back into an owner; it dies at the end of this step.
    std::unique_ptr<TListNode> owned(n);
    n = n->Next;
  }
}

void TLinkList::LinkAfter(TListNode* After, TListNode* Node) {
  if (!After) {
    Node->Next = First;
    Node->Prev = nullptr;
    First = Node;
  } else {
    Node->Next = After->Next;
    Node->Prev = After;
    After->Next = Node;
  }
  if (!Node->Next)
    Last = Node;
  else
    Node->Next->Prev = Node;
  Node->Owner = this;
  ++count_;
  cacheNode_ = nullptr;
  cacheIndex_ = -1;
  NodeInserted(Node, 0);
}

TListNode* TLinkList::ItemAt(int32_t Index) const {
  if (Index < 0 || Index >= count_) return nullptr;
  // Start from whichever of First, Last and the cached position is nearest.
  TListNode* n = First;
  int32_t at = 0;
  int32_t best = Index;
  if (count_ - 1 - Index < best) {
    n = Last;
    at = count_ - 1;
    best = count_ - 1 - Index;
  }
  if (cacheNode_) {
    int32_t d = Index > cacheIndex_ ? Index - cacheIndex_ : cacheIndex_ - Index;
    if (d < best) {
      n = cacheNode_;
      at = cacheIndex_;
    }
  }
  while (at < Index) {
    n = n->Next;
    ++at;
  }
  while (at > Index) {
    n = n->Prev;
    --at;
  }
  cacheNode_ = n;
  cacheIndex_ = Index;
  return n;
}

int32_t TLinkList::IndexOf(const TListNode* Node) const {
  if (!Node) return -1;
  if (Node == cacheNode_) return cacheIndex_;
  int32_t i = 0;
  for (const TListNode* n = First; n; n = n->Next, ++i)
    if (n == Node) return i;
  return -1;
}

bool TLinkList::NextNode(TListNode*& Cursor) const {
  if (Cursor == Last) return false;  // also the empty list, where both are nullptr
  if (!First) return false;
  Cursor = Cursor ? Cursor->Next : First;
  return true;
}

bool TLinkList::NextNodeIndexed(TListNode*& Cursor, int32_t& Index) const {
  if (Cursor == Last || !First) return false;
  if (Cursor) {
    Cursor = Cursor->Next;
    ++Index;
  } else {
    Cursor = First;
    Index = 0;
  }
  return true;
}
