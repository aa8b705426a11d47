// An intrusive doubly linked list that owns its nodes. A node carries its
// own links (Next, Prev, Owner); the list is itself a node, so a list can be
// an element of another list. The gallery is such a list of its pictures.
// Nodes are only added (appended or inserted); the list frees them when it
// is cleared or destroyed.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

class TLinkList;

class TListNode {
 public:
  TListNode() = default;
  virtual ~TListNode() = default;
  TListNode(const TListNode&) = delete;
  TListNode& operator=(const TListNode&) = delete;

  // Links, kept by the list; nullptr when unlinked. Not owning: the list
  // owns its nodes. Destroying a node does not unlink it.
  TListNode* Next = nullptr;
  TListNode* Prev = nullptr;
  TLinkList* Owner = nullptr;
};

class TLinkList : public TListNode {
 public:
  TLinkList() = default;
  ~TLinkList() override;

  TListNode* First = nullptr;
  TListNode* Last = nullptr;

  // Number of nodes, kept exact by every change (no walk needed).
  int32_t Count() const { return count_; }

  // Frees every node from First along Next; leaves an empty, reusable list.
  void Clear();

  // Links Node after After (at the front when After is nullptr), takes
  // ownership and returns it; a null Node does nothing and returns nullptr.
  // After must be a node of this list; Node must not be linked anywhere.
  template <class T>
  T* InsertAfter(TListNode* After, std::unique_ptr<T> Node) {
    T* raw = Node.get();
    if (raw) LinkAfter(After, Node.release());
    return raw;
  }
  template <class T>
  T* Append(std::unique_ptr<T> Node) {
    return InsertAfter(Last, std::move(Node));
  }
  // Makes a node in place and appends it.
  template <class T, class... Args>
  T* Emplace(Args&&... args) {
    return Append(std::make_unique<T>(std::forward<Args>(args)...));
  }

  // The node at 0-based Index; nullptr when Index < 0 or >= Count. Walks
  // from the nearer end or from the last position asked for, so a loop over
  // ascending indexes costs constant time per step.
  TListNode* ItemAt(int32_t Index) const;
  // 0-based position of Node, -1 when it is not in this list. Node is only
  // compared, never dereferenced.
  int32_t IndexOf(const TListNode* Node) const;

  // Cursor iteration: a caller-held cursor, nullptr standing for the place
  // before the first node.
  //   TListNode* c; list.StartIteration(c); while (list.NextNode(c)) ...
  void StartIteration(TListNode*& Cursor) const { Cursor = nullptr; }
  // Moves the cursor to the next node; false (cursor unchanged) at the end.
  bool NextNode(TListNode*& Cursor) const;
  // As NextNode; Index becomes 0 at the first node and grows by one after.
  bool NextNodeIndexed(TListNode*& Cursor, int32_t& Index) const;

  // Called after every insertion with the new node and Arg 0.
  virtual void NodeInserted(TListNode* Node, int32_t Arg) {}
  virtual int32_t SpareHook() { return 0; }

  // Range-for over the nodes (as TListNode*), for code that needs no cursor.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TListNode*;
    using difference_type = std::ptrdiff_t;
    using pointer = TListNode* const*;
    using reference = TListNode*;
    explicit iterator(TListNode* n = nullptr) : n_(n) {}
    TListNode* operator*() const { return n_; }
    iterator& operator++() {
      n_ = n_->Next;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      n_ = n_->Next;
      return old;
    }
    bool operator==(const iterator& o) const { return n_ == o.n_; }
    bool operator!=(const iterator& o) const { return n_ != o.n_; }

   private:
    TListNode* n_;
  };
  iterator begin() const { return iterator(First); }
  iterator end() const { return iterator(nullptr); }

 private:
  void LinkAfter(TListNode* After, TListNode* Node);

  int32_t count_ = 0;
  // Last position ItemAt found, so sequential look-ups do not start over.
  // Insertions drop it.
  mutable TListNode* cacheNode_ = nullptr;
  mutable int32_t cacheIndex_ = -1;
};
