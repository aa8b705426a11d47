// The memory budget of picture making: workers reserve a picture's decoded
// size before they decode it, so that what is in hand never passes the
// budget whatever the thread count, and a picture larger than the whole
// budget is still made, alone.
#include "gallery/MemoryBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "gallery/GalleryBib.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery/PicturePipeline.h"
#include "gallery_test_support.h"

namespace memory_budget_test {

namespace {

TEST(MemoryBudget, LimitFromTheSetting) {
  struct Case {
    const char* setting;
    int64_t limit;
  };
  const Case cases[] = {
      {"", 7},           {"4096", 4096},  {"64K", 64 << 10}, {"3m", int64_t{3} << 20}, {"2G", int64_t{2} << 30},
      {"0", 7},          {"-5", 7},       {"12T", 7},        {"lots", 7},               {"99999999999999999999", 7},
      {"9000000000G", 7}, {" 5", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(TMemoryBudget::LimitFromSetting(c.setting, 7), c.limit) << c.setting;
  EXPECT_GT(TMemoryBudget::Process().Limit(), 0);
}

struct FakePicture : TSourcePicture {
  int32_t Width() const override { return 1; }
  int32_t Height() const override { return 1; }
};

// A decoder that only says how much memory each picture takes and checks,
// while it "decodes", that the pictures in hand fit the budget.
class BudgetedMaker : public TPictureMaker {
 public:
  explicit BudgetedMaker(int64_t limit) : limit_(limit) {}
  void MakeThumbnail(TBuildRecord&, const TPictureWork&, int32_t, TSourcePicture&) override {}
  void MakeImage(TBuildRecord&, const TPictureWork&, int32_t, TSourcePicture&) override {}
  bool PreparesInParallel() const override { return true; }
  int64_t PictureMemory(const TImageNode& p) override { return sizes.at(p.Filename); }
  std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& w) override {
    const int64_t size = sizes.at(w.Picture->Filename);
    const int64_t inHand = inUse_ += size;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      peak = std::max(peak, inHand);
      // A picture larger than the budget is made alone; the others fit.
      if (size > limit_ ? inHand != size : inHand > limit_) ++overruns;
      ++made;
    }
    // Give the other workers every chance to start beside this one.
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    inUse_ -= size;
    return std::make_unique<FakePicture>();
  }
  std::map<std::string, int64_t> sizes;
  int64_t peak = 0;
  int overruns = 0;
  int made = 0;

 private:
  int64_t limit_;
  std::atomic<int64_t> inUse_{0};
  std::mutex mutex_;
};

TEST(MemoryBudget, PicturesInHandNeverPassTheBudget) {
  ResetTestSettings();
  for (const int32_t threads : {2, 8, 16}) {
    TGallery g;
    BudgetedMaker maker(100);
    std::vector<TPictureWork> work(40);
    std::vector<const TPictureWork*> pictures;
    for (int i = 0; i < 40; ++i) {
      TImageNode* p = work[static_cast<size_t>(i)].Picture = g.AddPicture();
      p->Filename = "p" + std::to_string(i);
      // Mostly pictures of which two fit, some small ones, and two larger
      // than the whole budget.
      maker.sizes[p->Filename] = i == 7 || i == 30 ? 250 : i % 5 == 0 ? 10 : 45;
      pictures.push_back(&work[static_cast<size_t>(i)]);
    }
    TMemoryBudget budget(100);
    {
      TPicturePipeline pipeline(maker, pictures, threads, budget);
      for (size_t i = 0; i < pictures.size(); ++i) EXPECT_NE(pipeline.Next(), nullptr) << i;
    }
    EXPECT_EQ(maker.made, 40) << threads;
    EXPECT_EQ(maker.overruns, 0) << threads;
    EXPECT_LE(budget.PeakReserved(), 250) << threads;
    EXPECT_EQ(budget.Reserved(), 0) << threads;
  }
}

}  // namespace

}  // namespace memory_budget_test
