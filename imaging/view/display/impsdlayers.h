// The layers of a PSD file as view layers, and view layers as the PSD
// writer takes them. The PSD codec keeps plain layer records of its own;
// these two calls turn them into TIMLayer objects and back.
#pragma once

#include <memory>
#include <vector>

#include "imaging/io/psd/psdcodec.h"
#include "imaging/view/display/imlayer.h"

// Appends one layer per record to Dest, in file order, made as the reader
// makes its layers (no owner, defaults) and owning the record's bitmap,
// which moves out of the record: offsets, opacity, name, visibility,
// clipping and the mask-layer flag come along.
void AppendPsdLayers(TPsdLayerList& Records, std::vector<std::unique_ptr<TIMLayer>>& Dest);

// The records the PSD writer takes for Layers (drawing order; a mask layer
// belongs to the layer before it): each bitmap copied, with the layer's
// offsets, shown size, scale filter, opacity, name, visibility and flags.
TPsdLayerList PsdRecordsOf(const std::vector<TIMLayer*>& Layers);

// Installs the PSD wrappers' calls into a display control (the view unit's
// start-up), and takes them away again (its shutdown).
void InstallPsdViewHooks();
void RemovePsdViewHooks();
