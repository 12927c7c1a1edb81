/*
 * Keeps the megabyte in one static array that peeks and pokes index through Linear, so different
 * segment:offset pairs can name the same byte. Words and vectors are built from byte accesses.
 * Stack blocks only move a shared top offset, so ResetMemory must not run while one is alive.
 */
#include "pc/memory.h"

#include <array>
#include <cassert>

namespace pc {
namespace {

std::array<uint8_t, kMemorySize> memory{};
constexpr uint16_t kStackTopStart = 0xFFF0;  // the stack grows down from here
uint16_t stackTop = kStackTopStart;

}  // namespace

// Addresses wrap at one megabyte, as on an 8086.
uint32_t Linear(uint16_t segment, uint16_t offset) {
  // FFFF:0010 adds up to 0x100000, which the mask turns into 0.
  return ((static_cast<uint32_t>(segment) << 4) + offset) & (kMemorySize - 1);
}

uint8_t PeekB(uint16_t segment, uint16_t offset) {
  return memory[Linear(segment, offset)];
}

uint16_t PeekW(uint16_t segment, uint16_t offset) {
  // The high byte's offset wraps within the segment: a word at offset FFFF takes it from offset 0.
  return static_cast<uint16_t>(PeekB(segment, offset) |
                               (PeekB(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void PokeB(uint16_t segment, uint16_t offset, uint8_t value) {
  memory[Linear(segment, offset)] = value;
}

void PokeW(uint16_t segment, uint16_t offset, uint16_t value) {
  PokeB(segment, offset, static_cast<uint8_t>(value & 0xFF));
  PokeB(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

FarPtr GetVector(uint8_t number) {
  const uint16_t at = static_cast<uint16_t>(number * 4);
  return FarPtr{PeekW(0, static_cast<uint16_t>(at + 2)), PeekW(0, at)};
}

void SetVector(uint8_t number, FarPtr target) {
  const uint16_t at = static_cast<uint16_t>(number * 4);
  PokeW(0, at, target.offset);
  PokeW(0, static_cast<uint16_t>(at + 2), target.segment);
}

ScopedStackBlock::ScopedStackBlock(uint16_t size) : savedTop_(stackTop) {
  assert(size < stackTop);
  // The bytes are not cleared; a first block of 0x20 bytes starts at 1000:FFD0.
  stackTop = static_cast<uint16_t>(stackTop - size);
  address_ = FarPtr{kProgramStackSegment, stackTop};
}

ScopedStackBlock::~ScopedStackBlock() {
  // Correct only while blocks end in the reverse order of their creation.
  stackTop = savedTop_;
}

void ResetMemory() {
  // Comes first, since the fill would wipe the IRET byte and the vectors.
  memory.fill(0);
  stackTop = kStackTopStart;
  PokeB(kBiosSegment, kBiosIretOffset, kIretOpcode);
  for (int n = 0; n < 256; ++n) {
    SetVector(static_cast<uint8_t>(n), FarPtr{kBiosSegment, kBiosIretOffset});
  }
  PokeW(kBiosDataSegment, kBiosCrtBaseOffset, 0x03D4);
}

}  // namespace pc
