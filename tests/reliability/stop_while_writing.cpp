// stop_while_writing CAPTURE DIR: zentorix-capture stopped by SIGINT while it
// writes its outputs. Its PNG goes to standard output, a pipe that is full
// and that no one reads for a while, so that writing the picture waits there
// well past the stop signals' grace time. Its trace replaces a file, before
// the picture.
//   one signal    the run waits for as long as the picture takes: once the
//                 pipe is read, the PNG arrives complete, and the process
//                 exits by itself with 130 (it was ended by the grace time,
//                 the picture cut off)
//   two signals   the second ends the process at once, the pipe still
//                 full: one line says that the PNG was not written, and the
//                 exit status is 3 (an output lost comes before the
//                 signal's 130); the trace written before is complete and
//                 has no line
// Exits 0 when both hold, 1 otherwise, with a line that says what failed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
  }
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string ReadAll(int fd) {
  std::string data;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return data;
    data.append(chunk, static_cast<size_t>(n));
  }
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Waits up to `seconds` for the process; its status, or -1 if it goes on.
int WaitFor(pid_t pid, int seconds) {
  for (int tick = 0; tick < seconds * 20; ++tick) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    Sleep(0.05);
  }
  return -1;
}

// The process has a handler for SIGINT (its SigCgt mask in /proc).
bool CatchesSigint(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1) & 1) != 0;
    }
  }
  return false;
}

// Waits up to `seconds` for `done` to hold.
template <typename Done>
void WaitUntil(Done done, int seconds) {
  for (int tick = 0; tick < seconds * 20 && !done(); ++tick) Sleep(0.05);
}

std::string Described(int status) {
  if (status == -1) return "still running";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  return "signal " + std::to_string(WTERMSIG(status));
}

void RunCase(const char* capture, const std::string& dir, int signals) {
  const std::string label = signals == 1 ? "one signal" : "two signals";
  const std::string trace = dir + "/" + std::to_string(signals) + ".trace";
  { std::ofstream(trace) << "old\n"; }
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    Check(false, label + ": no pipe");
    return;
  }
  // The pipe as small as it goes, and full.
  fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
  const std::string filler(4096, 'x');
  size_t filled = 0;
  for (;;) {
    const ssize_t n = write(pipeEnds[1], filler.data(), filler.size());
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  fcntl(pipeEnds[1], F_SETFL, 0);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    const int err = open((dir + "/" + std::to_string(signals) + ".err").c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl(capture, capture, "--frames", "1000000000000", "--trace", trace.c_str(), "--png",
          "/dev/stdout", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  // The stop signals are caught once the program has set them up; the trace
  // in place says that the picture is being written.
  const std::string errPath = dir + "/" + std::to_string(signals) + ".err";
  WaitUntil([&] { return CatchesSigint(pid); }, 20);
  Sleep(0.2);  // a few hundred frames
  kill(pid, SIGINT);
  WaitUntil([&] { return EndsWith(FileText(trace), "\nCloseGraph\n"); }, 20);
  Sleep(1.5);  // the picture waits on the full pipe, past the grace time
  int status = -1;
  if (signals == 2) {
    kill(pid, SIGINT);
    status = WaitFor(pid, 10);
    Check(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 3,
          label + ": the second signal should end the run at once with exit 3, but: " +
              Described(status));
    if (status == -1) kill(pid, SIGKILL);
  }
  const std::string piped = ReadAll(pipeEnds[0]);
  close(pipeEnds[0]);
  if (status == -1) status = WaitFor(pid, 10);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (signals == 1) {
    Check(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 130,
          label + ": expected exit 130 by itself, got " + Described(status));
    const std::string png = piped.substr(std::min(filled, piped.size()));
    static const char kPngStart[] = "\x89PNG\r\n\x1a\n";
    static const char kPngEnd[] = "IEND\xae\x42\x60\x82";
    Check(png.compare(0, 8, kPngStart, 8) == 0 && EndsWith(png, std::string(kPngEnd, 8)),
          label + ": the PNG is not complete (" + std::to_string(png.size()) + " bytes)");
  }
  Check(EndsWith(FileText(trace), "\nCloseGraph\n"),
        label + ": " + trace + " does not end in CloseGraph");
  const std::string err = FileText(errPath);
  const std::string said =
      signals == 1 ? ""
                   : "zentorix-capture: --png: /dev/stdout not written: the process was "
                     "ended by a stop signal before it was complete\n";
  Check(err == "Erste Zentorix-Demo\n" + said, label + ": standard error held [" + err + "]");
  if (failures == 0) {
    std::printf("%s: %s, the outputs complete\n", label.c_str(), Described(status).c_str());
    for (const std::string& name : {trace, errPath}) unlink(name.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stop_while_writing CAPTURE DIR\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  RunCase(argv[1], argv[2], 1);
  RunCase(argv[1], argv[2], 2);
  return failures == 0 ? 0 : 1;
}
