// Opening a source picture: the one way the gallery opens a picture file,
// whatever it reads of it (the header for the memory budget, the metadata,
// the pixels, the bytes of a copy). A name may stand for a FIFO, a socket or
// a device (/dev/zero behind a link): opening one must never wait, and
// reading one must never start, so every open checks first that it is a
// regular file.
#pragma once

#include <cstdint>
#include <string>

class TPictureFile {
 public:
  // Opens `fileName` for reading without waiting for anything. Whether it is
  // open (a regular file, readable) is told by IsOpen; else Problem says why.
  explicit TPictureFile(const std::string& fileName);
  ~TPictureFile();
  TPictureFile(const TPictureFile&) = delete;
  TPictureFile& operator=(const TPictureFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The descriptor (blocking reads, which a regular file never waits in);
  // -1 when not open. It stays owned by this object.
  int Handle() const { return fd_; }
  // Size in bytes; 0 when not open.
  int64_t Size() const { return size_; }
  // Why the file is not open, in German: "Die Datei existiert nicht", "Das
  // ist ein Verzeichnis, keine Bilddatei", "Das ist keine normale Datei,
  // sondern eine benannte Pipe (FIFO) ..."; empty when open.
  const std::string& Problem() const { return problem_; }
  // Raises EGalleryIOError with Problem when the file is not open.
  void RaiseUnlessOpen() const;
  // A name that opens this very file again (/proc/self/fd/N), for a library
  // that takes only a name: it cannot meet a file swapped in meanwhile.
  std::string OpenedName() const;

 private:
  std::string name_;
  int fd_ = -1;
  int64_t size_ = 0;
  std::string problem_;
};

// Why `fileName` cannot be read as a picture (TPictureFile's Problem);
// empty when it can.
std::string PictureFileProblem(const std::string& fileName);

// The Problem of a picture whose <image> names no file at all.
inline constexpr const char* kNoFilenameText = "Das Bild hat kein <filename> und damit keine Quelldatei";

// What `path` is when it exists but is no regular file, links followed ("ein
// Verzeichnis", "eine benannte Pipe (FIFO)", "ein Socket", "ein Gerät");
// empty for a regular file and for a path that names nothing.
std::string NonRegularFileKind(const std::string& path);
