// The root of the class library's object hierarchy: a polymorphic base so
// that events can name their sender and containers can hold any object.
#pragma once

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};
