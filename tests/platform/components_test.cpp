#include "platform/components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clipbrd.h"
#include "platform/globalmem.h"
#include "platform/sysinfo.h"

namespace components_test {

namespace {
std::vector<std::string> gLog;

class TProbe : public TComponent {
 public:
  explicit TProbe(std::string name) { Name = std::move(name); }
  ~TProbe() override { gLog.push_back("destroy " + Name); }
  TComponent* Watched = nullptr;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    gLog.push_back(Name + (operation == opInsert ? " insert " : " remove ") + component->Name);
    if (operation == opRemove && component == Watched) Watched = nullptr;
  }
};
}  // namespace

TEST(Component, OwnerDestroysWhatItOwnsLastCreatedFirst) {
  gLog.clear();
  {
    TProbe owner("owner");
    TProbe* a = TComponent::CreateOwned<TProbe>(owner, "a");
    TComponent::CreateOwned<TProbe>(owner, "b");
    EXPECT_EQ(a->Owner(), &owner);
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.FindComponent("b"), owner.Components(1));
    EXPECT_EQ(a->ComponentIndex(), 0);
    gLog.clear();
  }
  // The owner is past its own destructor by then, so it is not notified.
  std::vector<std::string> expected = {"destroy owner", "destroy b", "destroy a"};
  EXPECT_EQ(gLog, expected);
}

TEST(Component, FreeNotificationTellsTheOtherSide) {
  gLog.clear();
  auto viewer = std::make_unique<TProbe>("viewer");
  auto image = std::make_unique<TProbe>("image");
  viewer->Watched = image.get();
  viewer->FreeNotification(image.get());
  image.reset();
  EXPECT_EQ(viewer->Watched, nullptr);
  // The link was cut: destroying the viewer tells nobody.
  gLog.clear();
  viewer.reset();
  EXPECT_EQ(gLog, std::vector<std::string>{"destroy viewer"});
}

TEST(Component, RemovedComponentsLeaveTheirOwner) {
  TProbe owner("owner");
  TProbe* a = TComponent::CreateOwned<TProbe>(owner, "a");
  std::unique_ptr<TComponent> taken = owner.RemoveComponent(a);
  EXPECT_EQ(taken.get(), a);
  EXPECT_EQ(a->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(owner.RemoveComponent(a), nullptr);
  auto other = std::make_unique<TProbe>("other");
  other->InsertComponent(std::move(taken));
  EXPECT_EQ(a->Owner(), other.get());
}

TEST(Clipboard, FormatNamesGetStableNumbersFrom0xC000) {
  uint32_t a = RegisterClipboardFormat("IMAGING RAW FORMAT test");
  uint32_t b = RegisterClipboardFormat("IMAGING VECT test");
  EXPECT_GE(a, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterClipboardFormat("imaging raw format TEST"), a);
  EXPECT_EQ(GetClipboardFormatName(a), "IMAGING RAW FORMAT test");
  EXPECT_EQ(GetClipboardFormatName(1), "");
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
}

TEST(GlobalMemory, HandlesOwnTheirBlock) {
  TGlobalHandle h = TGlobalHandle::Alloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.Size(), 100u);
  uint8_t* p = h.Lock();
  EXPECT_EQ(p[99], 0);
  EXPECT_EQ(h.LockCount(), 1);
  EXPECT_FALSE(h.Unlock());
  TGlobalHandle moved = std::move(h);
  EXPECT_FALSE(h);
  EXPECT_TRUE(moved);
  moved.Free();
  EXPECT_FALSE(moved);
  EXPECT_FALSE(TGlobalHandle::Alloc(0, SIZE_MAX));
}

TEST(SystemInfo, PhysicalMemoryIsReported) { EXPECT_GT(PhysicalMemorySize(), int64_t{1} << 20); }

}  // namespace components_test
