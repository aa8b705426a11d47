#include "imaging/io/ioregistry.h"

#include <algorithm>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/wrappers/ioformats.h"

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

// The record's extension list: the row's extensions that loads find, in
// upper case, separated by ";".
std::string RecordExtensions(const TIOFormatRow& row) {
  std::string list;
  for (const TIOExtension& e : row.Extensions) {
    if ((e.Uses & euLoad) == 0) continue;
    if (!list.empty()) list += ';';
    for (const char* c = e.Ext; *c != 0; ++c) list += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  return list;
}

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
  // The rows in table order, which is registration order: it fixes which
  // record an extension finds first.
  for (const TIOFormatRow& row : FormatTable()) {
    if (row.Name == nullptr) continue;
    FormatRecord r;
    r.Kind = row.Kind;
    r.Description = row.Name;
    r.Extensions = RecordExtensions(row);
    r.Internal = 1;
    r.DialogPages = row.DialogPages;
    r.ReadProc = row.Route != TIOLoadRoute::None ? EmptyReadProc : nullptr;
    // A view's files are written by that view.
    r.WriteProc = row.Writer != nullptr || row.Route == TIOLoadRoute::View ? EmptyWriteProc : nullptr;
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
