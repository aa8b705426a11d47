#include "base/link_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace link_list_test {

namespace {

// Counts its destructions so tests can see who frees what.
class Counted : public TListNode {
 public:
  Counted(int id, int* freed) : id(id), freed_(freed) {}
  ~Counted() override { ++*freed_; }
  int id;

 private:
  int* freed_;
};

class Recorder : public TLinkList {
 public:
  std::vector<TListNode*> inserted;
  void NodeInserted(TListNode* Node, int32_t Arg) override {
    EXPECT_EQ(Arg, 0);
    inserted.push_back(Node);
  }
};

int IdOf(TListNode* n) { return static_cast<Counted*>(n)->id; }

}  // namespace

TEST(LinkList, EmptyList) {
  TLinkList list;
  TListNode* c;
  list.StartIteration(c);
  EXPECT_FALSE(list.NextNode(c));
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(list.ItemAt(0), nullptr);
  TListNode other;
  EXPECT_EQ(list.IndexOf(&other), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.InsertAfter(nullptr, std::unique_ptr<TListNode>()), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SpareHook(), 0);
}

TEST(LinkList, AppendLinksIterationAndHook) {
  int freed = 0;
  Recorder list;
  Counted* a = list.Append(std::make_unique<Counted>(1, &freed));
  Counted* b = list.Append(std::make_unique<Counted>(2, &freed));
  Counted* c = list.Emplace<Counted>(3, &freed);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.First, a);
  EXPECT_EQ(list.Last, c);
  EXPECT_EQ(a->Prev, nullptr);
  EXPECT_EQ(a->Next, b);
  EXPECT_EQ(b->Prev, a);
  EXPECT_EQ(b->Next, c);
  EXPECT_EQ(c->Prev, b);
  EXPECT_EQ(c->Next, nullptr);
  for (TListNode* n : {static_cast<TListNode*>(a), static_cast<TListNode*>(b), static_cast<TListNode*>(c)})
    EXPECT_EQ(n->Owner, &list);
  EXPECT_EQ(list.inserted, (std::vector<TListNode*>{a, b, c}));

  TListNode* cursor;
  int32_t index = 99;
  std::vector<int> seen;
  list.StartIteration(cursor);
  while (list.NextNodeIndexed(cursor, index)) {
    EXPECT_EQ(index, static_cast<int32_t>(seen.size()));
    seen.push_back(IdOf(cursor));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cursor, c);  // unchanged by the final false
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.NextNode(cursor));

  std::vector<int> ranged;
  for (TListNode* n : list) ranged.push_back(IdOf(n));
  EXPECT_EQ(ranged, seen);
  EXPECT_EQ(freed, 0);
}

TEST(LinkList, InsertAfterPositions) {
  int freed = 0;
  TLinkList list;
  Counted* a = list.Append(std::make_unique<Counted>(1, &freed));
  Counted* b = list.Append(std::make_unique<Counted>(2, &freed));
  Counted* front = list.InsertAfter(nullptr, std::make_unique<Counted>(0, &freed));
  EXPECT_EQ(list.First, front);
  EXPECT_EQ(list.Last, b);
  EXPECT_EQ(front->Next, a);
  EXPECT_EQ(a->Prev, front);
  Counted* mid = list.InsertAfter(a, std::make_unique<Counted>(5, &freed));
  EXPECT_EQ(a->Next, mid);
  EXPECT_EQ(mid->Next, b);
  EXPECT_EQ(b->Prev, mid);
  Counted* tail = list.InsertAfter(b, std::make_unique<Counted>(9, &freed));
  EXPECT_EQ(list.Last, tail);
  std::vector<int> ids;
  for (TListNode* n : list) ids.push_back(IdOf(n));
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 5, 2, 9}));
  EXPECT_EQ(list.Count(), 5);
}

TEST(LinkList, ItemAtAndIndexOfInEveryOrder) {
  int freed = 0;
  TLinkList list;
  std::vector<TListNode*> nodes;
  for (int i = 0; i < 50; ++i) nodes.push_back(list.Append(std::make_unique<Counted>(i, &freed)));
  EXPECT_EQ(list.ItemAt(-1), nullptr);
  EXPECT_EQ(list.ItemAt(50), nullptr);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(list.ItemAt(i), nodes[i]);
  for (int i = 49; i >= 0; --i) EXPECT_EQ(list.ItemAt(i), nodes[i]);
  for (int i : {7, 31, 8, 30, 0, 49, 25, 24, 26}) EXPECT_EQ(list.ItemAt(i), nodes[i]) << i;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(list.IndexOf(nodes[i]), i);
  // The position cache must not survive an insertion in front of it.
  EXPECT_EQ(list.ItemAt(20), nodes[20]);
  TListNode* front = list.InsertAfter(nullptr, std::make_unique<Counted>(-1, &freed));
  EXPECT_EQ(list.ItemAt(21), nodes[20]);
  EXPECT_EQ(list.IndexOf(nodes[20]), 21);
  EXPECT_EQ(list.IndexOf(front), 0);
  TLinkList other;
  EXPECT_EQ(other.IndexOf(nodes[3]), -1);
}

TEST(LinkList, ClearFreesEveryNodeAndListsNest) {
  int freed = 0;
  {
    TLinkList outer;
    auto inner = std::make_unique<TLinkList>();
    inner->Append(std::make_unique<Counted>(1, &freed));
    inner->Append(std::make_unique<Counted>(2, &freed));
    TLinkList* innerRaw = outer.Append(std::move(inner));
    outer.Append(std::make_unique<Counted>(3, &freed));
    EXPECT_EQ(innerRaw->Owner, &outer);
    EXPECT_EQ(outer.Count(), 2);
    outer.Clear();
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(outer.Count(), 0);
    EXPECT_EQ(outer.First, nullptr);
    EXPECT_EQ(outer.Last, nullptr);
    // Reusable after clearing.
    outer.Append(std::make_unique<Counted>(4, &freed));
    EXPECT_EQ(outer.Count(), 1);
    EXPECT_EQ(outer.ItemAt(0), outer.First);
  }
  EXPECT_EQ(freed, 4);  // the destructor frees what is left
}

}  // namespace link_list_test
