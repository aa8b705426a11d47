// PSD layer records to view layers and back.
#include "imaging/view/display/impsdlayers.h"

#include "imaging/io/psd/psdviewhook.h"
#include "imaging/view/display/imagingview.h"

void AppendPsdLayers(TPsdLayerList& Records, std::vector<std::unique_ptr<TIMLayer>>& Dest) {
  for (TPsdLayer& r : Records) {
    auto layer = std::make_unique<TIMLayer>(nullptr, std::move(r.Bitmap));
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

// ---------------------------------------------------------------------------
// The PSD wrappers and the display control

namespace {

// The file's layers into the view: in place of its base layer or after its
// layers. A first layer off the origin gets a transparent, pinned base of
// the document's size under it, so the document keeps its extent.
void TakePsdLayers(TIMViewLink& View, TPsdLayerList& Records, const TIOParamsVals& Params) {
  auto& view = static_cast<TImagingView&>(View);
  std::vector<std::unique_ptr<TIMLayer>> layers;
  AppendPsdLayers(Records, layers);
  if (layers.empty()) return;
  int32_t target = Params.PsdReplaceLayers ? 0 : view.AddLayer();
  if (layers[0]->OffsetX != 0 || layers[0]->OffsetY != 0) {
    TIMLayer& base = *view.Layers[size_t(target)];
    base.SetDefaults();
    base.Pinned = 1;
    // The document's size as read; a size the reader could not give makes
    // no base.
    if (Params.Width > 0 && Params.Height > 0 && base.Bitmap->AllocateImage(Params.Width, Params.Height, im24RGB)) {
      base.Bitmap->FillWithValue(0);
      base.Bitmap->GetAlphaBitmap()->FillWithValue(0);
      base.Bitmap->GetAlphaBitmap()->AllSet = false;
    }
    view.AddLayer();
    ++target;
  }
  view.Layers[size_t(target)]->CopyFrom(*layers[0]);
  for (size_t i = 1; i < layers.size(); ++i) view.Layers[size_t(view.AddLayer())]->CopyFrom(*layers[i]);
}

// The view's layers with their flattened picture, in layer 0's pixel format,
// as the merged image.
void SavePsdLayers(TIMViewLink& View, TStream& Stream, TIOParamsVals& Params, ProgressRecord& Progress) {
  auto& view = static_cast<TImagingView&>(View);
  TImagingView flat;
  flat.SetLegacyBitmap(false);
  TIMBitmap& merged = *flat.IMBitmap;
  view.RenderLayersToBitmap(merged);
  merged.SetLocation(imInMemory);
  const TIMPixelFormatKind format = view.Layers[0]->Bitmap->GetPixelFormat();
  if (!merged.IsEmpty() && merged.GetPixelFormat() != format) merged.SetPixelFormat(format);
  std::vector<TIMLayer*> layers;
  for (auto& l : view.Layers) layers.push_back(l.get());
  const TPsdLayerList records = PsdRecordsOf(layers);
  WritePsdStream(Stream, Params, Progress, merged, &records);
}

}  // namespace

void InstallPsdViewHooks() {
  TPsdViewHooks& hooks = PsdViewHooks();
  hooks.BeforeLoad = [](TIMViewLink& View, const TIOParamsVals& Params) {
    if (Params.PsdReplaceLayers) static_cast<TImagingView&>(View).ResetLayers();
  };
  hooks.TakeLayers = &TakePsdLayers;
  hooks.Save = &SavePsdLayers;
}

void RemovePsdViewHooks() { PsdViewHooks() = TPsdViewHooks{}; }
