// What the interop tests share to drive outside tools: a shell command run
// with its standard output captured (its errors discarded), and whole-file
// byte reads and writes for the fixtures the tools make and read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs Command in the shell; true when it exited 0. Its standard output goes
// to *Output when given.
inline bool RunShell(const std::string& Command, std::string* Output = nullptr) {
  FILE* p = popen(("{ " + Command + "; } 2>/dev/null").c_str(), "r");
  if (p == nullptr) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int rc = pclose(p);
  if (Output != nullptr) *Output = std::move(text);
  return rc == 0;
}

// The standard output of Command (empty when it could not run).
inline std::string ShellOutput(const std::string& Command) {
  std::string out;
  RunShell(Command, &out);
  return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}
