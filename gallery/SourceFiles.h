// The guard that keeps a build from writing over its own source pictures:
// every thumbnail, display image and page the build writes is checked
// against the gallery's source files first.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TGallery;

// The gallery's source picture files, to keep every thumbnail and display
// image from overwriting one: existing files are known by device and inode,
// missing ones by their expanded path. A source deleted or replaced while
// the build runs frees its inode for a new file, so a match by inode is
// checked against the source as it is when the output is written.
class TSourceFiles {
 public:
  explicit TSourceFiles(const TGallery& gallery);
  // True when writing `path` now would replace one of the source files.
  bool Contains(const std::string& path) const;
  // True when it was made for `gallery` as it stands (no picture added or
  // removed since).
  bool Guards(const TGallery& gallery) const;

 private:
  const TGallery* gallery_;
  int32_t count_ = 0;
  // Each source file's device and inode when the guard was made, with the
  // names that led to it.
  std::map<std::pair<uint64_t, uint64_t>, std::vector<std::string>> identities_;
  std::set<std::string> names_;
};
