// I/O ports and the CRT controller.
//
// The CRT controller sits at the base port that the BIOS data area names
// (3D4h on colour adapters):
//   base + 0  index register
//   base + 1  data register of the indexed register
//   base + 6  input status register 1 (read):
//               bit 3  vertical retrace in progress
//               bit 0  display disabled (set with bit 3 here)
// A word written to the base sets the index from the low byte and writes the
// high byte to that register.
#pragma once

#include <cstdint>

namespace pc {

enum CrtRegister : uint8_t {
  kCrtStartAddressHigh = 0x0C,
  kCrtStartAddressLow = 0x0D,
  kCrtRegisterCount = 0x19,
};

constexpr uint8_t kStatusVerticalRetrace = 0x08;
constexpr uint8_t kStatusDisplayDisabled = 0x01;
constexpr uint16_t kInputStatusOffset = 6;

uint8_t InPortB(uint16_t port);
uint16_t InPortW(uint16_t port);
void OutPortB(uint16_t port, uint8_t value);
void OutPortW(uint16_t port, uint16_t value);  // recorded in the call trace

uint16_t CrtBasePort();  // from the BIOS data area
uint8_t CrtRegisterValue(uint8_t index);
uint16_t CrtStartAddress();
// The page that the start address selects now, and the one latched at the
// last retrace: what the monitor shows.
int CrtSelectedPage();
int CrtShownPage();

// The graphics library programs the start address itself (SetVisualPage);
// that write is the library's, not the program's, so it is not traced.
void CrtSetStartAddress(uint16_t address);

// The retrace as the status register sees it. A read that would return what
// the last read returned first waits for the next change, so polling never
// spins and never hangs: each poll loop ends after one change. Each change to
// "in retrace" latches the start address and tells the front end.
bool CrtInRetrace();
uint64_t CrtRetraceCount();

void ResetPorts();

}  // namespace pc
