// Replays fuzz inputs without libFuzzer: fuzz_replay <target> <inputs...>.
// Each input is a file or a folder whose regular files are fed one by one to
// the named target's entry point. A replay that read nothing proves nothing,
// so an input that cannot be read, an argument that does not exist, a run
// without any input and a target the program does not know all fail.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "fuzz_entries.h"

namespace {
bool RunOne(const TFuzzEntry& target, const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", p.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "cannot read %s\n", p.c_str());
    return false;
  }
  target.Run(bytes.data(), bytes.size());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const TFuzzEntry* target = nullptr;
  for (const TFuzzEntry& e : FuzzEntries())
    if (argc > 1 && std::strcmp(e.Name, argv[1]) == 0) target = &e;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...; targets:");
    for (const TFuzzEntry& e : FuzzEntries()) std::fprintf(stderr, " %s", e.Name);
    std::fprintf(stderr, "\n");
    return 1;
  }
  int count = 0;
  bool failed = false;
  auto run = [&](const std::filesystem::path& p) {
    if (RunOne(*target, p)) {
      ++count;
    } else {
      failed = true;
    }
  };
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) run(e.path());
    } else if (std::filesystem::exists(p, ec)) {
      run(p);
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      failed = true;
    }
  }
  std::printf("replayed %d inputs\n", count);
  if (count == 0) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  return failed ? 1 : 0;
}
