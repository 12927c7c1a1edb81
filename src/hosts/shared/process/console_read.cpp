#include "hosts/shared/process/console_read.h"

#include <cerrno>
#include <cstdio>

#include "hosts/shared/process/stop_signal.h"

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#else
#include <io.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>
#endif

namespace frontend {
#ifdef _WIN32
namespace {

// How long a read that the system aborted waits for the stop request that
// aborted it.
constexpr int kAbortedWaitMilliseconds = 500;
// A pipe's read on a thread of its own, which the caller waits for beside
// the stop request: not every system wakes a read blocked on a pipe (wine
// cancels none, and cannot peek into a pipe from outside). The thread reads
// into a buffer of its own, so that one left behind by a stop holds nothing
// of the caller's.
struct PipeRead {
  HANDLE pipe = nullptr;
  std::vector<char> data;
  DWORD got = 0;
  DWORD error = 0;
  HANDLE done = nullptr;
  ~PipeRead() {
    if (done != nullptr) CloseHandle(done);
  }
};

DWORD WINAPI ReadPipe(void* argument) {
  const std::unique_ptr<std::shared_ptr<PipeRead>> held(
      static_cast<std::shared_ptr<PipeRead>*>(argument));
  PipeRead& read = **held;
  if (!ReadFile(read.pipe, read.data.data(), static_cast<DWORD>(read.data.size()), &read.got,
                nullptr)) {
    read.error = GetLastError();
  }
  SetEvent(read.done);
  return 0;
}

constexpr SIZE_T kReaderStack = 64 * 1024;

// Reads the pipe `handle` as _read would (0 at its end, its writer gone),
// or kReadStopped once a stop request comes first.
std::ptrdiff_t ReadPipeUnlessStopped(HANDLE handle, char* buffer, size_t size) {
  auto read = std::make_shared<PipeRead>();
  read->pipe = handle;
  read->data.resize(size);
  read->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* argument = new std::shared_ptr<PipeRead>(read);
  const HANDLE thread = read->done == nullptr
                            ? nullptr
                            : CreateThread(nullptr, kReaderStack, ReadPipe, argument,
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    delete argument;
    errno = ENOMEM;
    return -1;
  }
  CloseHandle(thread);
  const HANDLE waits[] = {read->done, static_cast<HANDLE>(StopSignalEvent())};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return kReadStopped;
  if (read->error == ERROR_BROKEN_PIPE || read->error == ERROR_NO_DATA) return 0;
  if (read->error != 0) {
    errno = EIO;
    return -1;
  }
  std::memcpy(buffer, read->data.data(), read->got);
  return static_cast<std::ptrdiff_t>(read->got);
}

// The pipe behind `fd`, or null when it is no pipe.
HANDLE PipeOf(int fd) {
  const intptr_t os = _get_osfhandle(fd);
  if (os == -1) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(os);  // NOLINT(performance-no-int-to-ptr)
  return GetFileType(handle) == FILE_TYPE_PIPE ? handle : nullptr;
}

}  // namespace
#endif

std::ptrdiff_t ReadUnlessStopped(int fd, char* buffer, size_t size) {
  for (;;) {
    if (StopSignal() != 0) return kReadStopped;
#ifndef _WIN32
    // Wait for the input or the stop signal's wake-up, whichever comes first.
    pollfd waits[2] = {{fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    const int ready = poll(waits, StopSignalFd() != -1 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (waits[1].revents != 0 && StopSignal() != 0) return kReadStopped;
    if (waits[0].revents == 0) continue;
    const std::ptrdiff_t n = read(fd, buffer, size);
#else
    std::ptrdiff_t n = 0;
    {
      if (const HANDLE pipe = PipeOf(fd)) return ReadPipeUnlessStopped(pipe, buffer, size);
      const StoppableWait wait;  // a stop request cancels a console's read
      if (StopSignal() != 0) return kReadStopped;
      SetLastError(0);
      n = _read(fd, buffer, static_cast<unsigned>(size));
    }
    if (n <= 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
      // Cancelled, or a console's read ended by Ctrl+C, which may come
      // before the console's handler has told of the request.
      for (int waited = 0; waited < kAbortedWaitMilliseconds && StopSignal() == 0; waited += 10) {
        Sleep(10);
      }
    }
    if (StopSignal() != 0) return kReadStopped;
#endif
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return n;
  }
}

ConsoleRead ReadConsoleLine(int fd, std::string& line) {
  line.clear();
  for (;;) {
    char ch = 0;
    const std::ptrdiff_t n = ReadUnlessStopped(fd, &ch, 1);
    if (n == kReadStopped) return ConsoleRead::kStopped;
    // The end of input (or an input that cannot be read), even after some
    // text: no Enter came, so nothing echoed a line end.
    if (n <= 0) return ConsoleRead::kEnd;
    if (ch == '\n') break;
    if (line.size() < kConsoleMaxLine) line += ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return ConsoleRead::kLine;
}

ConsoleRead ReadStandardInputLine(std::string_view program, std::string& line) {
#ifndef _WIN32
  const auto terminal = [](int fd) { return isatty(fd) == 1; };
#else
  const auto terminal = [](int fd) { return _isatty(fd) != 0; };
#endif
  if (terminal(0)) {
    // The program's text ends without a line end where it waits; on the same
    // terminal the line goes below it.
    std::fprintf(stderr, "%s%.*s: the program waits for Enter\n", terminal(1) ? "\n" : "",
                 static_cast<int>(program.size()), program.data());
    std::fflush(stderr);
  }
  return ReadConsoleLine(0, line);
}

}  // namespace frontend
