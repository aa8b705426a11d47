// IPTC records: the datasets of the IPTC IIM encoding that JPEG files carry
// in an APP13 "Photoshop 3.0" resource and TIFF and PSD files as plain
// data, parsed from and built into that block.
//
// Block layout:
//   Photoshop header (optional, 26 bytes): "Photoshop 3.0", 0, "8BIM",
//     0x04 0x04, a two-byte empty name (0, 0), the 4-byte big-endian size
//     of the datasets (their 5- or 9-byte heads included, the pad not).
//   Without it, first the record-version dataset 1C 02 00 00 02 00 02.
//   Each dataset: 0x1C, record number, dataset number, the length n (below
//     0x8000 as 2 bytes big-endian, else 0x80 0x04 and 4 bytes big-endian),
//     n data bytes.
//   One zero pad byte when the total is odd.
#pragma once

#include <cstdint>
#include <vector>

class TIMIPTCInfoList {
 public:
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  // Index outside 0..Count-1: 0, no data, length 0.
  int32_t RecordNumber(int32_t Index) const;
  int32_t DataSet(int32_t Index) const;
  int32_t Length(int32_t Index) const;
  const uint8_t* Data(int32_t Index) const;

  // Copies Length bytes; returns the new index, -1 (nothing added) for a
  // negative Length or missing data. UserChanged := true.
  int32_t AddRecord(int32_t RecordNumber, int32_t DataSet, const void* Data, int32_t Length);
  // Removes every record; UserChanged := true.
  void Clear();
  // Nothing for nullptr; else copies of Source's records. UserChanged := true.
  void Assign(const TIMIPTCInfoList* Source);

  // Replaces the list by the datasets of an IPTC block (with or without the
  // Photoshop header, which is skipped up to the data of its "8BIM" 0x04
  // 0x04 resource).
  // Ends at the last complete dataset: nothing outside Buffer[0, Length) is
  // read, and a dataset whose length reaches past the data is dropped.
  // True when at least one dataset was read; UserChanged := false (except
  // for an empty buffer).
  bool ParseBlock(const void* Buffer, int64_t Length);
  // The block of the records (record-version dataset and empty records
  // skipped); empty when the list is empty. JPEG saves ask for the
  // Photoshop header, TIFF and PSD writers do not.
  std::vector<uint8_t> BuildBlock(bool WithPhotoshopHeader) const;

  // Set by every change made through the list, cleared by a parse.
  bool UserChanged = false;

 private:
  struct Record {
    int32_t RecordNumber = 0;
    int32_t DataSet = 0;
    std::vector<uint8_t> Data;
  };
  bool Valid(int32_t Index) const { return Index >= 0 && Index < Count(); }
  std::vector<Record> records_;
};
