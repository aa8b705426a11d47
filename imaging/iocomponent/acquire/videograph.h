// A capture graph of our own on one video source: the graph with its
// control and events, the source filter, a sample grabber that keeps the
// newest picture, and a windowless renderer that draws it. A reading
// thread runs while the graph runs (or is paused, after one picture);
// pictures reach the other parts only through one slot under a mutex.
#pragma once

#include <memory>

#include "imaging/iocomponent/acquire/dshowintf.h"

class TCaptureSource;

// The graph's parts, each holding one reference for the caller.
struct TVideoGraphParts {
  IIMGraphBuilder* Graph = nullptr;
  IIMMediaControl* Control = nullptr;
  IIMMediaEventEx* Events = nullptr;
  IIMBaseFilter* SourceFilter = nullptr;
  IIMBaseFilter* GrabberFilter = nullptr;
  IIMSampleGrabber* Grabber = nullptr;
  IIMBaseFilter* RendererFilter = nullptr;
  IIMVMRFilterConfig* RendererConfig = nullptr;
  IIMVMRWindowlessControl* Renderer = nullptr;
};

// Builds a stopped graph on an opened source; nothing for no source.
bool BuildCaptureGraph(std::unique_ptr<TCaptureSource> Source, TVideoGraphParts& Parts);
