// Software interrupts with a register record, and the interrupt flag.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/memory.h"

namespace pc {

// The ten-field register record, in this order.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t bp = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  uint16_t flags = 0;
};

using InterruptHandler = std::function<void(Registers&)>;

// Loads AX..ES from the record, runs the code the vector points at (nothing,
// for an IRET or for memory with no resident code), and stores all ten
// registers back, Flags included.
void Intr(uint8_t number, Registers& regs);

// Makes `entry` resident code: a handler that Intr runs when a vector points
// there. A non-IRET byte is placed at the entry, as code would be.
void InstallResidentCode(FarPtr entry, InterruptHandler handler);

void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
uint16_t CpuFlags();  // bit 9 the interrupt flag; bit 1 always set

void ResetInterrupts();

}  // namespace pc
