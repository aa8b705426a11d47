// A capture graph of our own on one video source: the graph with its
// control and events, the source filter, a sample grabber that keeps the
// newest picture, and a windowless renderer that draws it. A reading
// thread runs while the graph runs (or is paused, after one picture);
// pictures reach the other parts only through one slot under a mutex.
#pragma once

#include <string>

#include "imaging/io/acquire/dshowintf.h"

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

// Opens the source (an input device format such as "v4l2" or "lavfi" and
// its address) and builds a stopped graph on it. False, with Parts
// untouched, when the source cannot be opened.
bool BuildCaptureGraph(const std::string& InputFormat, const std::string& Address, TVideoGraphParts& Parts);
