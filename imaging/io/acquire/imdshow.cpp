#include "imaging/io/acquire/imdshow.h"

std::atomic<bool> OleInitialized{false};
std::atomic<int32_t> OleInitializeCount{0};

void EnsureOleInitialized() {
  bool expected = false;
  if (OleInitialized.compare_exchange_strong(expected, true)) OleInitializeCount.fetch_add(1);
}

void ShutdownAcquisition() {
  OleInitialized.store(false);
  OleInitializeCount.store(0);
}

TIMDirectShow::TIMDirectShow() { EnsureOleInitialized(); }

TIMDirectShow::~TIMDirectShow() { ReleaseGraph(); }

void TIMDirectShow::ReleaseGraph() { ++ReleaseCount; }

void TIMDirectShow::SetNotifyWindow(HWND Window, uint32_t NewFrameMessage_, uint32_t EventMessage_) {
  // Without a graph nothing is registered anywhere: the values are only kept.
  NotifyWindow = Window;
  NewFrameMessage = NewFrameMessage_;
  EventMessage = EventMessage_;
}
