#include "pc/interrupts.h"

#include <map>
#include <utility>

namespace pc {
namespace {

std::map<uint32_t, InterruptHandler> residentCode;
bool interruptFlag = true;
constexpr uint8_t kResidentCodeMarker = 0xFB;  // STI, as a driver's entry often begins

}  // namespace

void Intr(uint8_t number, Registers& regs) {
  Registers cpu = regs;  // AX..ES loaded from the record
  const FarPtr vector = GetVector(number);
  const uint32_t entry = Linear(vector.segment, vector.offset);
  if (PeekB(vector.segment, vector.offset) != kIretOpcode) {
    const auto code = residentCode.find(entry);
    if (code != residentCode.end()) code->second(cpu);
  }
  cpu.flags = CpuFlags();  // IRET gives the caller its own flags back
  regs = cpu;              // all ten stored back
}

void InstallResidentCode(FarPtr entry, InterruptHandler handler) {
  PokeB(entry.segment, entry.offset, kResidentCodeMarker);
  residentCode[Linear(entry.segment, entry.offset)] = std::move(handler);
}

void DisableInterrupts() {
  interruptFlag = false;
}
void EnableInterrupts() {
  interruptFlag = true;
}
bool InterruptsEnabled() {
  return interruptFlag;
}
uint16_t CpuFlags() {
  return static_cast<uint16_t>(0x0002 | (interruptFlag ? 0x0200 : 0));
}

void ResetInterrupts() {
  residentCode.clear();
  interruptFlag = true;
}

}  // namespace pc
