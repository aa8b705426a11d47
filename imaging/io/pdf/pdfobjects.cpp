#include "imaging/io/pdf/pdfobjects.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void DeleteUnshared(std::vector<TIMPDFObject*>& items) {
  for (TIMPDFObject* item : items)
    if (item != nullptr && !item->Shared) delete item;
  items.clear();
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string PdfNumberText(double value) {
  if (!std::isfinite(value) || value == 0.0) return "0";
  // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]x".
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string text(buf, res.ptr);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  const int exp10 = std::atoi(text.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // value = d.ddd x 10^exp10: place the point exp10 + 1 digits in.
  const long point = static_cast<long>(exp10) + 1;
  std::string out = value < 0 ? "-" : "";
  if (point <= 0) {
    out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  return out;
}

std::string PdfStringText(const std::string& value) {
  std::string out = "(";
  for (const char ch : value) {
    switch (static_cast<uint8_t>(ch)) {
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += ch;
    }
  }
  return out + ")";
}

std::string PdfNameText(const std::string& value) {
  std::string out = "/";
  for (const char ch : value) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x21 || b > 0x7E) {
      out += '#';
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

void TIMPDFRefObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, std::to_string(RefNumber) + " " + std::to_string(RefGeneration) + " R");
}

void TIMPDFBooleanObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, Value ? "true" : "false");
}

void TIMPDFNumericObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, PdfNumberText(Value));
}

void TIMPDFStringObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, PdfStringText(Value));
}

void TIMPDFNameObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, PdfNameText(Value));
}

TIMPDFArrayObject::~TIMPDFArrayObject() { DeleteUnshared(Items); }

TIMPDFObject* TIMPDFArrayObject::Add(TIMPDFObject* item) {
  Items.push_back(item);
  return item;
}

void TIMPDFArrayObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, "[");
  for (TIMPDFObject* item : Items) {
    item->WriteTo(stream);
    WritePdfText(stream, " ");
  }
  WritePdfText(stream, "]");
}

TIMPDFDictionaryObject::~TIMPDFDictionaryObject() {
  for (auto& [key, value] : Items)
    if (value != nullptr && !value->Shared) delete value;
  Items.clear();
}

TIMPDFObject* TIMPDFDictionaryObject::Add(const std::string& key, TIMPDFObject* value) {
  Items.emplace_back(key, value);
  return value;
}

void TIMPDFDictionaryObject::Insert(size_t index, const std::string& key, TIMPDFObject* value) {
  if (index > Items.size()) index = Items.size();
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(index), {key, value});
}

TIMPDFObject* TIMPDFDictionaryObject::Find(const std::string& key) const {
  for (const auto& [k, value] : Items)
    if (k == key) return value;
  return nullptr;
}

void TIMPDFDictionaryObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  WritePdfText(stream, "<< ");
  for (auto& [key, value] : Items) {
    WritePdfText(stream, "/" + key + " ");
    value->WriteTo(stream);
    WritePdfText(stream, "\n");
  }
  WritePdfText(stream, ">>");
}

TIMPDFStreamObject::TIMPDFStreamObject() : Dictionary(std::make_unique<TIMPDFDictionaryObject>()) {
  Dictionary->Add("Length", new TIMPDFNumericObject(0));
}

TIMPDFStreamObject::TIMPDFStreamObject(const void* data, int32_t length) : TIMPDFStreamObject() {
  if (data != nullptr && length > 0) {
    const auto* p = static_cast<const uint8_t*>(data);
    Data.assign(p, p + length);
    DataLength = length;
  }
}

void TIMPDFStreamObject::WriteTo(TStream& stream) {
  Position = stream.GetPosition();
  for (auto& [key, value] : Dictionary->Items) {
    if (key != "Length") continue;
    if (value != nullptr && !value->Shared) delete value;
    value = new TIMPDFNumericObject(DataLength);
  }
  Dictionary->WriteTo(stream);
  WritePdfText(stream, "\nstream\n");
  if (DataLength > 0) stream.WriteBuffer(Data.data(), DataLength);
  WritePdfText(stream, "\nendstream");
}

void WritePdfText(TStream& stream, const std::string& text) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void WritePdfLine(TStream& stream, const std::string& text) { WritePdfText(stream, text + "\n"); }

void WritePdfHeader(TStream& stream) {
  WritePdfLine(stream, "%PDF-1.4");
  WritePdfLine(stream, "\xC8\xD2\xF0\xFE");
}

TIMPDFObject* AddPdfObject(TPdfObjectList& list, std::unique_ptr<TIMPDFObject> object) {
  TIMPDFObject* raw = object.get();
  list.push_back(std::move(object));
  raw->Number = static_cast<int32_t>(list.size());
  return raw;
}

void WritePdfObjects(TStream& stream, TPdfObjectList& list) {
  for (auto& object : list) {
    const int64_t p = stream.GetPosition();
    WritePdfLine(stream, std::to_string(object->Number) + " 0 obj");
    object->WriteTo(stream);
    WritePdfText(stream, "\n");
    WritePdfLine(stream, "endobj");
    object->Position = p;
  }
}

std::string PadLeft(const std::string& text, size_t length, char fill) {
  if (text.size() >= length) return text;
  return std::string(length - text.size(), fill) + text;
}

void WritePdfXrefAndTrailer(TStream& stream, const TPdfObjectList& list, const TIMPDFDictionaryObject& info) {
  const int64_t x = stream.GetPosition();
  const std::string size = std::to_string(list.size() + 1);
  std::string text = "xref\n0 " + size + "\n0000000000 65535 f \n";
  for (const auto& object : list) text += PadLeft(std::to_string(object->Position), 10, '0') + " 00000 n \n";
  text += "trailer\n<< /Size " + size + "\n/Root 1 0 R\n/Info " + std::to_string(info.Number) + " 0 R\n>>\n";
  text += "startxref\n" + std::to_string(x) + "\n%%EOF\n";
  WritePdfText(stream, text);
}

TIMPDFDictionaryObject* CreatePdfCatalog(TPdfObjectList& list) {
  auto catalog = std::make_unique<TIMPDFDictionaryObject>();
  catalog->Add("Type", new TIMPDFNameObject("Catalog"));
  return AddPdfObject(list, std::move(catalog));
}

TIMPDFDictionaryObject* CreatePdfPages(TPdfObjectList& list, const std::vector<TIMPDFDictionaryObject*>& pages) {
  TIMPDFDictionaryObject* node = AddPdfObject(list, std::make_unique<TIMPDFDictionaryObject>());
  node->Add("Type", new TIMPDFNameObject("Pages"));
  auto* kids = new TIMPDFArrayObject();
  for (TIMPDFDictionaryObject* page : pages) {
    kids->Add(new TIMPDFRefObject(page->Number, 0));
    page->Add("Parent", new TIMPDFRefObject(node->Number, 0));
  }
  node->Add("Kids", kids);
  node->Add("Count", new TIMPDFNumericObject(static_cast<double>(pages.size())));
  if (!list.empty()) {
    if (auto* catalog = dynamic_cast<TIMPDFDictionaryObject*>(list.front().get()))
      catalog->Add("Pages", new TIMPDFRefObject(node->Number, 0));
  }
  return node;
}

TIMPDFDictionaryObject* CreatePdfPage(TPdfObjectList& list, std::vector<TIMPDFDictionaryObject*>& pages,
                                      const TIMPDFDictionaryObject* resources, int32_t contentsNumber,
                                      TIMPDFArrayObject* mediaBox) {
  auto page = std::make_unique<TIMPDFDictionaryObject>();
  page->Add("Type", new TIMPDFNameObject("Page"));
  if (resources != nullptr) page->Add("Resources", new TIMPDFRefObject(resources->Number, 0));
  page->Add("MediaBox", mediaBox);
  page->Add("Contents", new TIMPDFRefObject(contentsNumber, 0));
  TIMPDFDictionaryObject* raw = AddPdfObject(list, std::move(page));
  pages.push_back(raw);
  return raw;
}
