// The memory budget of picture making: workers reserve a picture's decoded
// size before they decode it, so that what is in hand never passes the
// budget whatever the thread count, and a picture larger than the whole
// budget is still made, alone.
#include "gallery/MemoryBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryPictureMaker.h"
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

// Memory held beside the reservations that can be given back (the freed
// pixel blocks kept for reuse) counts against the limit: a reservation
// that would not fit beside it has it given back first.
TEST(MemoryBudget, TheCacheIsGivenBackWhenAReservationWouldNotFitBesideIt) {
  int64_t cached = 0;
  int releases = 0;
  TMemoryBudget budget(100, TMemoryCache{[&] { return cached; }, [&] {
                                           cached = 0;
                                           ++releases;
                                         }});
  cached = 30;
  {
    TMemoryReservation a(budget, 60);  // 60 + 30 fit
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(cached, 30);
    cached = 45;  // what a finished picture left
    TMemoryReservation b(budget, 20);  // 60 + 20 + 45 do not
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(cached, 0);
  }
  cached = 90;
  { TMemoryReservation alone(budget, 150); }  // larger than the budget: alone, without the cache
  EXPECT_EQ(releases, 2);
}

// A picture prepared on a worker keeps what it holds until it is written
// (its encoded outputs, a copied source file) reserved: the budget covers
// the pictures in hand and the prepared ones that wait. The build's next
// picture is served first, so the waiting ones never keep it from its turn.
class HoldingMaker : public TPictureMaker {
 public:
  HoldingMaker(int64_t limit, int64_t decode, int64_t held, bool slowFirst)
      : limit_(limit), kDecode(decode), kHeld(held), slowFirst_(slowFirst) {}
  struct Held : TSourcePicture {
    Held(HoldingMaker& maker, int64_t bytes) : maker_(maker), bytes_(bytes) {
      JpegFile.resize(static_cast<size_t>(bytes));
    }
    ~Held() override { maker_.Add(-bytes_); }
    HoldingMaker& maker_;
    int64_t bytes_;
  };
  void MakeThumbnail(TBuildRecord&, const TPictureWork&, int32_t, TSourcePicture&) override {}
  void MakeImage(TBuildRecord&, const TPictureWork&, int32_t, TSourcePicture&) override {}
  bool PreparesInParallel() const override { return true; }
  int64_t PictureMemory(const TImageNode& p) override {
    // The first picture is judged slowly (a header read from a slow disk):
    // the worker with the second one comes to the budget first.
    if (slowFirst_ && p.Position() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return kDecode + kHeld;
  }
  std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork&) override {
    Add(kDecode + kHeld);
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    auto held = std::make_unique<Held>(*this, kHeld);
    Add(-kDecode);
    return held;
  }
  void Add(int64_t bytes) {
    const int64_t now = inUse_ += bytes;
    std::lock_guard<std::mutex> lock(mutex_);
    if (now > limit_) ++overruns;
  }
  int overruns = 0;

 private:
  int64_t limit_;
  const int64_t kDecode;
  const int64_t kHeld;
  bool slowFirst_;
  std::atomic<int64_t> inUse_{0};
  std::mutex mutex_;
};

TEST(MemoryBudget, PreparedPicturesKeepWhatTheyHoldReservedUntilTheyAreWritten) {
  ResetTestSettings();
  struct Case {
    int32_t threads;
    int64_t decode, held;
    bool slowFirst;
  };
  // Pictures of which several fit with what the prepared ones hold; and
  // pictures that fit only alone, the first of them judged late.
  for (const Case& c : {Case{2, 40, 15, false}, Case{8, 40, 15, false}, Case{2, 85, 15, true}}) {
    const int32_t threads = c.threads;
    TGallery g;
    HoldingMaker maker(100, c.decode, c.held, c.slowFirst);
    std::vector<TPictureWork> work(30);
    std::vector<const TPictureWork*> pictures;
    for (TPictureWork& w : work) {
      w.Picture = g.AddPicture();
      pictures.push_back(&w);
    }
    TMemoryBudget budget(100);
    {
      TPicturePipeline pipeline(maker, pictures, threads, budget);
      for (size_t i = 0; i < pictures.size(); ++i) {
        // The build writes slowly: prepared pictures pile up meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::unique_ptr<TSourcePicture> p = pipeline.Next();
        ASSERT_NE(p, nullptr) << i;
      }
    }
    EXPECT_EQ(maker.overruns, 0) << threads;
    EXPECT_LE(budget.PeakReserved(), 100) << threads;
    EXPECT_EQ(budget.Reserved(), 0) << threads;
  }
}

// The bytes of a picture file that making the picture holds beside its
// pixels: the whole file where the decoder reads it whole, and the file
// once more where the display image may be the file copied.
TEST(MemoryBudget, FileBytesHeldWhileAPictureIsMade) {
  TempDir dir;
  struct Case {
    const char* name;
    int64_t times;
  };
  const Case cases[] = {
      {"a.jpg", 2}, {"a.JPG", 2}, {"a.jpeg", 1}, {"a.png", 1}, {"a.psp", 1}, {"a.eps", 1}, {"a.wmf", 1},
      {"a.xyz", 1}, {"a.tif", 0}, {"a.psd", 0},  {"a.bmp", 0}, {"a.pcd", 0},
  };
  for (const Case& c : cases) {
    WriteWholeFile(dir / c.name, std::string(1000, 'x'));
    EXPECT_EQ(PictureFileMemory(dir / c.name), 1000 * c.times) << c.name;
  }
  EXPECT_EQ(PictureFileMemory(dir / "missing.jpg"), 0);
}

}  // namespace

}  // namespace memory_budget_test
