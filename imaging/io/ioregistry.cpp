#include "imaging/io/ioregistry.h"

#include <algorithm>

#include "imaging/io/iofilekinds.h"

namespace {

std::vector<std::unique_ptr<FormatRecord>>& Registry() {
  static std::vector<std::unique_ptr<FormatRecord>> registry;
  return registry;
}

int32_t& PluginKindCounter() {
  static int32_t counter = kFirstPluginFileKind;
  return counter;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<std::string> SplitExtensions(std::string list) {
  std::vector<std::string> out;
  std::string first;
  while (!list.empty()) {
    TakeFirstExtension(list, first);
    out.push_back(first);
  }
  return out;
}

struct BuiltIn {
  int32_t kind;
  const char* description;
  const char* extensions;
  uint16_t pages;
  bool reads, writes;
};

// Registration order fixes which record an extension finds first.
const BuiltIn kBuiltIns[] = {
    {ioTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF", iopgTIFF, true, true},
    {ioGIF, "CompuServe Bitmap", "GIF", iopgGIF, true, true},
    {ioJPEG, "JPEG Bitmap", "JPG;JPEG;JPE;JIF", iopgJPEG, true, true},
    {ioPCX, "PaintBrush", "PCX", iopgPCX, true, true},
    {ioBMP, "Windows Bitmap", "BMP;DIB;RLE", iopgBMP, true, true},
    {ioICO, "Windows Icon", "ICO", 0, true, true},
    {ioCUR, "Windows Cursor", "CUR", 0, true, false},
    {ioPNG, "Portable Network Graphics", "PNG", iopgPNG, true, true},
    {ioDICOM, "DICOM Bitmap", "DCM;DIC;DICOM", 0, true, false},
    {ioWMF, "Windows Metafile", "WMF", 0, true, false},
    {ioEMF, "Enhanced Windows Metafile", "EMF", 0, true, false},
    {ioTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", iopgTGA, true, true},
    {ioPXM, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", 0, true, true},
    {ioWBMP, "Wireless Bitmap", "WBMP", 0, true, true},
    {ioJP2, "JPEG2000", "JP2", iopgJ2000, true, true},
    {ioJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C", iopgJ2000, true, true},
    {ioPS, "PostScript Level 2", "PS;EPS", 0, false, true},
    {ioPDF, "Adobe PDF", "PDF", 0, false, true},
    {ioDCX, "Multipage PCX", "DCX", 0, true, true},
    {ioRAW, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2", 0, true, false},
    {ioPSD, "Photoshop PSD", "PSD", 0, true, true},
    {ioIMV, "Vectorial objects", "IMV", 0, true, true},
    {ioLYR, "Layers", "LYR", 0, true, true},
    {ioALL, "Layers and objects", "ALL", 0, true, true},
};

}  // namespace

void EmptyReadProc(TStream&, TIMBitmap&, TIOParamsVals&, bool, ProgressRecord&) {}
void EmptyWriteProc(TStream&, TIMBitmap&, TIOParamsVals&, ProgressRecord&) {}
bool NeverMatchesProc(TStream&, int32_t) { return false; }

const std::vector<std::unique_ptr<FormatRecord>>& FormatRegistry() { return Registry(); }

const FormatRecord* FindFormatRecordByKind(int32_t Kind) {
  for (const auto& r : Registry())
    if (r->Kind == Kind) return r.get();
  return nullptr;
}

const FormatRecord* FindFormatRecordByExtension(const std::string& Ext) {
  std::string ext = Lower(Ext);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return nullptr;
  for (const auto& r : Registry()) {
    const FormatRecord* first = FindFormatRecordByKind(r->Kind);
    for (const std::string& e : SplitExtensions(first->Extensions))
      if (Lower(e) == ext) return r.get();
  }
  return nullptr;
}

int32_t FileKindOfExtension(const std::string& Ext) {
  const FormatRecord* r = FindFormatRecordByExtension(Ext);
  return r != nullptr ? r->Kind : 0;
}

std::string GetFormatExtension(int32_t Kind, int32_t Index) {
  const FormatRecord* r = FindFormatRecordByKind(Kind);
  if (r == nullptr || Index < 0) return std::string();
  const std::vector<std::string> list = SplitExtensions(r->Extensions);
  return static_cast<size_t>(Index) < list.size() ? list[static_cast<size_t>(Index)] : std::string();
}

int32_t CountFormatExtensions(int32_t Kind) {
  const FormatRecord* r = FindFormatRecordByKind(Kind);
  return r != nullptr ? static_cast<int32_t>(SplitExtensions(r->Extensions).size()) : 0;
}

void TakeFirstExtension(std::string& List, std::string& First) {
  const size_t semi = List.find(';');
  if (semi == std::string::npos) {
    First = List;
    List.clear();
  } else {
    First = List.substr(0, semi);
    List.erase(0, semi + 1);
  }
}

int32_t AddFormatRecord(const FormatRecord& Record) {
  auto copy = std::make_unique<FormatRecord>(Record);
  if (copy->Description.size() > kFormatTextMax) copy->Description.resize(kFormatTextMax);
  if (copy->Extensions.size() > kFormatTextMax) copy->Extensions.resize(kFormatTextMax);
  Registry().push_back(std::move(copy));
  return static_cast<int32_t>(Registry().size()) - 1;
}

void RemoveFormatRecord(int32_t Kind) {
  auto& reg = Registry();
  auto it = std::find_if(reg.begin(), reg.end(), [Kind](const auto& r) { return r->Kind == Kind; });
  if (it != reg.end()) reg.erase(it);
}

void FillFormatRegistry() {
  Registry().clear();
  for (const BuiltIn& b : kBuiltIns) {
    FormatRecord r;
    r.Kind = b.kind;
    r.Description = b.description;
    r.Extensions = b.extensions;
    r.Internal = 1;
    r.DialogPages = b.pages;
    r.ReadProc = b.reads ? EmptyReadProc : nullptr;
    r.WriteProc = b.writes ? EmptyWriteProc : nullptr;
    r.TryProc = NeverMatchesProc;
    AddFormatRecord(r);
  }
}

void FreeFormatRegistry() { Registry().clear(); }

std::vector<TIMIOPlugin>& IOPlugins() {
  static std::vector<TIMIOPlugin> plugins;
  return plugins;
}

int32_t NextPluginFileKind() { return PluginKindCounter()++; }

void FreePlugins() {
  for (const TIMIOPlugin& p : IOPlugins()) RemoveFormatRecord(p.FileKind);
  IOPlugins().clear();
  PluginKindCounter() = kFirstPluginFileKind;
}
