// A small tree of PDF objects that the PDF writer builds in memory and
// serializes, and the document-level pieces around it: the object list that
// numbers the indirect objects, the header, the objects, the
// cross-reference table and the trailer. Only writing exists. All text is
// written as single bytes; lines end with LF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes.h"

class TIMPDFObject {
 public:
  virtual ~TIMPDFObject() = default;
  // Stores the stream position in Position, then writes the object.
  virtual void WriteTo(TStream& stream) = 0;

  int32_t Number = 0;    // 0 for a direct object, else the 1-based place in the object list
  int64_t Position = 0;  // where the object was last written
  bool Shared = false;   // a container holding it does not free it
};

class TIMPDFRefObject : public TIMPDFObject {
 public:
  TIMPDFRefObject(int32_t number, int32_t generation) : RefNumber(number), RefGeneration(generation) {}
  void WriteTo(TStream& stream) override;
  int32_t RefNumber;
  int32_t RefGeneration;
};

class TIMPDFBooleanObject : public TIMPDFObject {
 public:
  explicit TIMPDFBooleanObject(bool value) : Value(value) {}
  void WriteTo(TStream& stream) override;
  bool Value;
};

class TIMPDFNumericObject : public TIMPDFObject {
 public:
  explicit TIMPDFNumericObject(double value) : Value(value) {}
  void WriteTo(TStream& stream) override;
  double Value;
};

class TIMPDFStringObject : public TIMPDFObject {
 public:
  explicit TIMPDFStringObject(std::string value) : Value(std::move(value)) {}
  void WriteTo(TStream& stream) override;
  std::string Value;
};

class TIMPDFNameObject : public TIMPDFObject {
 public:
  explicit TIMPDFNameObject(std::string value) : Value(std::move(value)) {}
  void WriteTo(TStream& stream) override;
  std::string Value;  // without the slash
};

// Containers free, when destroyed, every element whose Shared flag is false.
class TIMPDFArrayObject : public TIMPDFObject {
 public:
  TIMPDFArrayObject() = default;
  TIMPDFArrayObject(const TIMPDFArrayObject&) = delete;
  TIMPDFArrayObject& operator=(const TIMPDFArrayObject&) = delete;
  ~TIMPDFArrayObject() override;
  void WriteTo(TStream& stream) override;
  // Appends `item` (taken over unless it is Shared); returns it.
  TIMPDFObject* Add(TIMPDFObject* item);
  std::vector<TIMPDFObject*> Items;
};

class TIMPDFDictionaryObject : public TIMPDFObject {
 public:
  TIMPDFDictionaryObject() = default;
  TIMPDFDictionaryObject(const TIMPDFDictionaryObject&) = delete;
  TIMPDFDictionaryObject& operator=(const TIMPDFDictionaryObject&) = delete;
  ~TIMPDFDictionaryObject() override;
  void WriteTo(TStream& stream) override;
  // Appends an entry in insertion order (a key may be added twice);
  // returns the value.
  TIMPDFObject* Add(const std::string& key, TIMPDFObject* value);
  // Inserts an entry at `index` (0 = first).
  void Insert(size_t index, const std::string& key, TIMPDFObject* value);
  // The first entry with `key`, or nullptr.
  TIMPDFObject* Find(const std::string& key) const;
  std::vector<std::pair<std::string, TIMPDFObject*>> Items;
};

class TIMPDFStreamObject : public TIMPDFObject {
 public:
  // No data; the dictionary holds Length 0.
  TIMPDFStreamObject();
  // Keeps a copy of the bytes.
  TIMPDFStreamObject(const void* data, int32_t length);
  void WriteTo(TStream& stream) override;
  std::vector<uint8_t> Data;
  int32_t DataLength = 0;
  std::unique_ptr<TIMPDFDictionaryObject> Dictionary;
};

// The indirect objects of a document in number order; the list owns them.
using TPdfObjectList = std::vector<std::unique_ptr<TIMPDFObject>>;

// A number as PDF writes it: plain decimal (PDF has no exponent form) with
// "." whatever the locale, rounded to 15 significant digits and without
// trailing zeros; integral values without a decimal point. Negative zero and
// values that round to zero give "0"; infinities and NaN (which PDF cannot
// hold) give "0" too.
std::string PdfNumberText(double value);
// The escaped forms: a literal string with its parentheses, a name with its
// slash.
std::string PdfStringText(const std::string& value);
std::string PdfNameText(const std::string& value);

void WritePdfText(TStream& stream, const std::string& text);
void WritePdfLine(TStream& stream, const std::string& text);
// "%PDF-1.4" and a line of four bytes above 127 (marks the file as binary).
void WritePdfHeader(TStream& stream);
// Appends `object`, sets its Number to the new count; returns it.
TIMPDFObject* AddPdfObject(TPdfObjectList& list, std::unique_ptr<TIMPDFObject> object);
template <class T>
T* AddPdfObject(TPdfObjectList& list, std::unique_ptr<T> object) {
  return static_cast<T*>(AddPdfObject(list, std::unique_ptr<TIMPDFObject>(std::move(object))));
}
// Each object as "n 0 obj", the object, "endobj"; Position := the offset of
// its header line.
void WritePdfObjects(TStream& stream, TPdfObjectList& list);
// The cross-reference table (20-byte lines), the trailer with Size, Root
// (object 1) and Info, startxref and %%EOF.
void WritePdfXrefAndTrailer(TStream& stream, const TPdfObjectList& list, const TIMPDFDictionaryObject& info);
// The catalog dictionary; as the first object it gets number 1.
TIMPDFDictionaryObject* CreatePdfCatalog(TPdfObjectList& list);
// The pages dictionary with Kids and Count; sets Parent in every page and
// Pages in the catalog (the first object of the list).
TIMPDFDictionaryObject* CreatePdfPages(TPdfObjectList& list, const std::vector<TIMPDFDictionaryObject*>& pages);
// A page dictionary (Resources only when given), added to the list and the
// page list. Takes over `mediaBox`.
TIMPDFDictionaryObject* CreatePdfPage(TPdfObjectList& list, std::vector<TIMPDFDictionaryObject*>& pages,
                                      const TIMPDFDictionaryObject* resources, int32_t contentsNumber,
                                      TIMPDFArrayObject* mediaBox);
// `text` with `fill` in front up to `length` characters.
std::string PadLeft(const std::string& text, size_t length, char fill);
