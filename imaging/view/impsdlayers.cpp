// PSD layer records to view layers and back.
#include "imaging/view/impsdlayers.h"

void AppendPsdLayers(TPsdLayerList& Records, std::vector<std::unique_ptr<TIMLayer>>& Dest) {
  for (TPsdLayer& r : Records) {
    auto layer = std::make_unique<TIMLayer>(nullptr, true, r.Bitmap.release());  // owns it
    r.Bitmap = std::make_unique<TIMBitmap>();
    layer->OffsetX = r.OffsetX;
    layer->OffsetY = r.OffsetY;
    layer->Opacity = r.Opacity;
    layer->Name = r.Name;
    layer->Visible = r.Visible ? 1 : 0;
    layer->ClipToImage = r.ClipToImage ? 1 : 0;
    layer->MaskLayer = r.MaskLayer ? 1 : 0;
    Dest.push_back(std::move(layer));
  }
}

TPsdLayerList PsdRecordsOf(const std::vector<TIMLayer*>& Layers) {
  TPsdLayerList records;
  for (const TIMLayer* l : Layers) {
    if (l == nullptr) continue;
    TPsdLayer r;
    if (l->Bitmap != nullptr) r.Bitmap->AssignFrom(*l->Bitmap);
    r.OffsetX = l->OffsetX;
    r.OffsetY = l->OffsetY;
    r.Width = l->Width;
    r.Height = l->Height;
    r.ScaleFilter = l->ScaleFilter;
    r.UseScaleFilter = l->UseScaleFilter != 0;
    r.Opacity = l->Opacity;
    r.Name = l->Name;
    r.Visible = l->Visible != 0;
    r.ClipToImage = l->ClipToImage != 0;
    r.MaskLayer = l->MaskLayer != 0;
    records.push_back(std::move(r));
  }
  return records;
}
