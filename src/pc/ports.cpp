/*
 * Emulates the CRT controller's registers and a vertical retrace that is driven by polling, not by
 * time. Port accesses are decoded against the base port, looked up afresh for each one. A new
 * start address selects a page at once, but that page is shown only when the next retrace begins.
 */
#include "pc/ports.h"

#include <array>

#include "pc/frontend.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/tracing.h"

namespace pc {
namespace {

struct CrtController {
  uint8_t index = 0;
  std::array<uint8_t, kCrtRegisterCount> registers{};
  bool inRetrace = false;
  // False until the status has been read, so that the first read reports the state as it stands
  // instead of advancing it.
  bool lastReadValid = false;
  bool lastRead = false;
  int shownPage = 0;  // latched from the start address when a retrace begins
  uint64_t retraces = 0;
};

CrtController crt;

// Page 1 begins at display-memory offset 8000h.
int PageOfStartAddress(uint16_t address) {
  return address >= 0x8000 ? 1 : 0;
}

void CrtAdvance() {
  crt.inRetrace = !crt.inRetrace;
  if (crt.inRetrace) {
    // The page is latched and the retrace counted before the front end is called, so a callback
    // that queries them sees the retrace it is being told about.
    crt.shownPage = PageOfStartAddress(CrtStartAddress());
    ++crt.retraces;
    CurrentFrontEnd().OnVerticalRetrace(ViewScreen(crt.shownPage));
  }
}

uint8_t ReadInputStatus1() {
  // After a read of 0 the next read begins a retrace and returns 09h; the one after that ends it
  // and returns 0.
  if (crt.lastReadValid && crt.lastRead == crt.inRetrace) CrtAdvance();  // poll waits for a change
  crt.lastReadValid = true;
  crt.lastRead = crt.inRetrace;
  return crt.inRetrace ? (kStatusVerticalRetrace | kStatusDisplayDisabled) : 0;
}

void WriteCrtData(uint8_t value) {
  // An index of 19h or more has no register behind it, so the write is dropped.
  if (crt.index < kCrtRegisterCount) crt.registers[crt.index] = value;
}

}  // namespace

uint16_t CrtBasePort() {
  return PeekW(kBiosDataSegment, kBiosCrtBaseOffset);
}

uint8_t InPortB(uint16_t port) {
  const uint16_t base = CrtBasePort();
  if (port == base) return crt.index;
  if (port == base + 1) return crt.index < kCrtRegisterCount ? crt.registers[crt.index] : 0xFF;
  if (port == base + kInputStatusOffset) return ReadInputStatus1();
  return 0xFF;  // nothing answers: the bus floats high
}

uint16_t InPortW(uint16_t port) {
  const uint8_t low = InPortB(port);
  const uint8_t high = InPortB(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

void OutPortB(uint16_t port, uint8_t value) {
  const uint16_t base = CrtBasePort();
  if (port == base) {
    crt.index = value;
  } else if (port == base + 1) {
    WriteCrtData(value);
  }
}

void OutPortW(uint16_t port, uint16_t value) {
  if (Tracing()) Trace("OutPortW %04X %04X", port, value);
  // The index has to go out first, because the data byte lands in whichever register is selected:
  // 800Ch selects 0Ch, then stores 80h there.
  OutPortB(port, static_cast<uint8_t>(value & 0xFF));
  OutPortB(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t CrtRegisterValue(uint8_t index) {
  return index < kCrtRegisterCount ? crt.registers[index] : 0xFF;
}

uint16_t CrtStartAddress() {
  return static_cast<uint16_t>((crt.registers[kCrtStartAddressHigh] << 8) |
                               crt.registers[kCrtStartAddressLow]);
}

int CrtSelectedPage() {
  return PageOfStartAddress(CrtStartAddress());
}
int CrtShownPage() {
  return crt.shownPage;
}

void CrtSetStartAddress(uint16_t address) {
  crt.registers[kCrtStartAddressHigh] = static_cast<uint8_t>(address >> 8);
  crt.registers[kCrtStartAddressLow] = static_cast<uint8_t>(address & 0xFF);
}

bool CrtInRetrace() {
  return crt.inRetrace;
}

void CrtSetRetraceForTest(bool inRetrace) {
  crt.inRetrace = inRetrace;
  crt.lastReadValid = false;
}

uint64_t CrtRetraceCount() {
  return crt.retraces;
}

void ResetPorts() {
  crt = CrtController{};
}

}  // namespace pc
