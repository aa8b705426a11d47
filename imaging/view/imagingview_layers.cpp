// The display control's layers and the layers file.
#include "imaging/view/imagingview.h"

#include "imaging/view/imlayer.h"

int32_t TImagingView::GetLayerCount() { return static_cast<int32_t>(Layers.size()); }
TIMLayer* TImagingView::GetLayer(int32_t Index) { return Layers.at(static_cast<size_t>(Index)).get(); }
TIMLayer* TImagingView::CurrentLayer() { return GetLayer(LayersCurrent); }
void TImagingView::SetCurrentLayer(int32_t Index) {}
int32_t TImagingView::AddLayer() { return LayersCurrent; }
void TImagingView::RemoveLayer(int32_t Index) {}
void TImagingView::ResetLayers() {}
void TImagingView::SyncLayers() {}
int32_t TImagingView::FindLayerAt(int32_t X, int32_t Y, bool SelectableOnly) { return -1; }
bool TImagingView::IsPointInLayer(int32_t X, int32_t Y, int32_t Index) { return false; }
void TImagingView::DoLayerNotify(int32_t Layer, TIMLayerEvent Event) {
  if (OnLayerNotify) OnLayerNotify(this, Layer, Event);
}
void TImagingView::LayersFixSizes(int32_t Index) {}
void TImagingView::LayersCropToOpaque(int32_t Index) {}
void TImagingView::LayersFixRotations(int32_t Index) {}
void TImagingView::RenderLayersToBitmap(TIMBitmap& Dest) {}
void TImagingView::UseExternalBitmap(TIMBitmap* ABitmap) {}
bool TImagingView::LoadLayersFromFile(const std::string& FileName) { return false; }
bool TImagingView::LoadLayersFromStream(TStream& Stream) { return false; }
TIMBitmap* TImagingView::GetLayerBitmap(int32_t Index) { return nullptr; }
void TImagingView::SaveLayerToStream(int32_t Index, TStream& Stream, bool WithBitmap) {}
void TImagingView::LoadLayerFromStream(int32_t Index, TStream& Stream) {}
bool TImagingView::GetLayerGuid(int32_t Index, uint8_t Guid[16]) { return false; }
