// Replays fuzz inputs without libFuzzer: each argument is a file or a folder
// whose regular files are fed one by one to LLVMFuzzerTestOneInput. A replay
// that read nothing proves nothing, so an input that cannot be read, an
// argument that does not exist and a run without any input all fail.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
bool RunOne(const std::filesystem::path& p) {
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
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  bool failed = false;
  auto run = [&](const std::filesystem::path& p) {
    if (RunOne(p)) {
      ++count;
    } else {
      failed = true;
    }
  };
  for (int i = 1; i < argc; ++i) {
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
