// Real-mode memory: one megabyte addressed as segment:offset.
//
//   0000:0000  interrupt table, 256 far pointers (offset word, then segment)
//   0040:0000  BIOS data area (0040:0063 = CRT controller base port)
//   1000:0000  the program's stack segment (see ScopedStackBlock)
//   C800:0000  the resident mouse driver's entry point
//   F000:FF53  the BIOS's IRET, where unused vectors point
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

constexpr uint32_t kMemorySize = 0x100000;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBiosCrtBaseOffset = 0x0063;
constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint16_t kBiosIretOffset = 0xFF53;
constexpr uint16_t kProgramStackSegment = 0x1000;
constexpr uint8_t kIretOpcode = 0xCF;

uint32_t Linear(uint16_t segment, uint16_t offset);
uint8_t PeekB(uint16_t segment, uint16_t offset);
uint16_t PeekW(uint16_t segment, uint16_t offset);  // little-endian
void PokeB(uint16_t segment, uint16_t offset, uint8_t value);
void PokeW(uint16_t segment, uint16_t offset, uint16_t value);

// Interrupt-table entry n: offset word at 0000:4n, segment word at 0000:4n+2.
FarPtr GetVector(uint8_t number);
void SetVector(uint8_t number, FarPtr target);

// A block on the program's stack, as a local variable of a procedure is: it
// lives until the scope ends. Blocks nest like stack frames.
class ScopedStackBlock {
 public:
  explicit ScopedStackBlock(uint16_t size);
  ~ScopedStackBlock();
  ScopedStackBlock(const ScopedStackBlock&) = delete;
  ScopedStackBlock& operator=(const ScopedStackBlock&) = delete;
  FarPtr Address() const { return address_; }

 private:
  FarPtr address_;
  uint16_t savedTop_;
};

// Zeroes memory and lays out the BIOS's part of it: every vector at the BIOS
// IRET, the CRT controller base 3D4h in the BIOS data area.
void ResetMemory();

}  // namespace pc
