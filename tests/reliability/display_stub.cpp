// An X display on a loopback port that a test controls, for the window
// system's start-up faults:
//   display_stub silent NUMBER_FILE
//     takes each connection and never answers, as a display that hangs;
//   display_stub cut BYTES X_SOCKET NUMBER_FILE
//     passes each connection on to the X server at the Unix socket X_SOCKET
//     and, once BYTES have come back from the server in all, drops every
//     connection and takes no more, as a server that ends (or a link that
//     breaks) in the middle of a client's start.
// The display's number N (TCP port 6000 + N on 127.0.0.1, DISPLAY=127.0.0.1:N)
// goes to NUMBER_FILE once it listens. Runs until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kFirstNumber = 100;
constexpr int kNumbers = 800;

// A loopback port of 6000 + N that no one holds; the listener and N.
int Listen(int& number) {
  std::srand(static_cast<unsigned>(std::time(nullptr) ^ getpid()));
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int candidate = kFirstNumber + std::rand() % kNumbers;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(6000 + candidate));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd, 16) == 0) {
      number = candidate;
      return fd;
    }
    close(fd);
  }
  return -1;
}

int ConnectUnix(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd == -1 || path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct Pair {
  int client = -1;
  int server = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool silent = mode == "silent" && argc == 3;
  if (!silent && !(mode == "cut" && argc == 5)) {
    std::fprintf(stderr,
                 "usage: display_stub silent NUMBER_FILE\n"
                 "       display_stub cut BYTES X_SOCKET NUMBER_FILE\n");
    return 2;
  }
  const long long limit = silent ? 0 : std::atoll(argv[2]);
  const std::string xSocket = silent ? "" : argv[3];
  const char* numberFile = argv[argc - 1];

  std::signal(SIGPIPE, SIG_IGN);  // a write to an end that went fails instead
  int number = 0;
  int listener = Listen(number);
  if (listener == -1) {
    std::perror("display_stub: listen");
    return 1;
  }
  if (std::FILE* out = std::fopen(numberFile, "w")) {
    std::fprintf(out, "%d\n", number);
    std::fclose(out);
  }

  std::vector<int> held;  // silent: the connections taken and never answered
  std::vector<Pair> pairs;
  long long passedBack = 0;
  for (;;) {
    std::vector<pollfd> waits;
    if (listener != -1) waits.push_back({listener, POLLIN, 0});
    std::erase_if(pairs, [](const Pair& p) { return p.client == -1; });
    for (const Pair& p : pairs) {
      waits.push_back({p.client, POLLIN, 0});
      waits.push_back({p.server, POLLIN, 0});
    }
    if (waits.empty()) {
      pause();
      continue;
    }
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    size_t at = 0;
    if (listener != -1 && (waits[at++].revents & POLLIN) != 0) {
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client != -1 && silent) {
        held.push_back(client);
      } else if (client != -1) {
        const int server = ConnectUnix(xSocket);
        if (server == -1) {
          close(client);
        } else {
          pairs.push_back({client, server});
        }
      }
    }
    bool cut = false;
    const size_t polled = (waits.size() - at) / 2;  // the pairs before this accept
    for (size_t i = 0; i < polled && !cut; ++i, at += 2) {
      for (int side = 0; side < 2 && !cut; ++side) {
        if ((waits[at + side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const int from = side == 0 ? pairs[i].client : pairs[i].server;
        const int to = side == 0 ? pairs[i].server : pairs[i].client;
        char buffer[4096];
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0 && side == 0) {
          // The client closed this connection: only it goes.
          close(pairs[i].client);
          close(pairs[i].server);
          pairs[i] = {-1, -1};
          break;
        }
        if (n <= 0) {
          cut = true;  // the server went: all go
          break;
        }
        if (side == 1) {
          if (passedBack + n >= limit) {
            n = static_cast<ssize_t>(limit - passedBack);
            cut = true;
          }
          passedBack += n;
        }
        for (ssize_t sent = 0; sent < n;) {
          const ssize_t w = write(to, buffer + sent, static_cast<size_t>(n - sent));
          if (w <= 0) break;
          sent += w;
        }
      }
    }
    if (cut) {
      for (const Pair& p : pairs) {
        if (p.client == -1) continue;
        close(p.client);
        close(p.server);
      }
      pairs.clear();
      if (listener != -1) close(listener);
      listener = -1;  // no more connections: a server that has gone
    }
  }
}
