// The shared libraries a program records as needed (its DT_NEEDED
// entries), read from its file: the tests of what a program loads at start.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The DT_NEEDED entries of a 64-bit ELF program, empty when it is none.
inline std::vector<std::string> NeededLibraries(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes;
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), size)) bytes.clear();
  }
  std::vector<std::string> needed;
  Elf64_Ehdr eh;
  if (bytes.size() < sizeof eh) return needed;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return needed;
  std::vector<Elf64_Phdr> segments;
  for (uint64_t i = 0; i < eh.e_phnum; ++i) {
    const uint64_t at = eh.e_phoff + i * sizeof(Elf64_Phdr);
    if (at + sizeof(Elf64_Phdr) > bytes.size()) return needed;
    Elf64_Phdr ph;
    std::memcpy(&ph, bytes.data() + at, sizeof ph);
    segments.push_back(ph);
  }
  // A virtual address to a file offset, through the loaded segments.
  auto offsetOf = [&](uint64_t address, uint64_t& offset) {
    for (const Elf64_Phdr& ph : segments)
      if (ph.p_type == PT_LOAD && address >= ph.p_vaddr && address - ph.p_vaddr < ph.p_filesz) {
        offset = ph.p_offset + (address - ph.p_vaddr);
        return offset < bytes.size();
      }
    return false;
  };
  for (const Elf64_Phdr& ph : segments) {
    if (ph.p_type != PT_DYNAMIC) continue;
    std::vector<uint64_t> names;
    uint64_t strtab = 0;
    for (uint64_t at = ph.p_offset; at + sizeof(Elf64_Dyn) <= ph.p_offset + ph.p_filesz && at + sizeof(Elf64_Dyn) <= bytes.size();
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, bytes.data() + at, sizeof d);
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_NEEDED) names.push_back(d.d_un.d_val);
      if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
    }
    uint64_t base = 0;
    if (!offsetOf(strtab, base)) return needed;
    for (uint64_t n : names) {
      if (base + n >= bytes.size()) continue;
      const char* s = bytes.data() + base + n;
      needed.emplace_back(s, strnlen(s, bytes.size() - base - n));
    }
  }
  return needed;
}
