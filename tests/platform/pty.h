// A pseudo-terminal for tests: the code under test works on its slave side, the test reads
// what the terminal was sent and types on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

class Pty {
 public:
  Pty(int cols, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    Resize(cols, rows);
  }
  ~Pty() {
    ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  void Resize(int cols, int rows) {
    struct winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Everything the terminal was sent so far.
  std::string Read() {
    std::string out;
    for (;;) {
      struct pollfd pf = {master_, POLLIN, 0};
      if (::poll(&pf, 1, 50) <= 0) break;
      char buf[4096];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void Type(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  int slave() const { return slave_; }
  // The terminal goes away: the slave side reads end of input from now on.
  void CloseMaster() {
    ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1, slave_ = -1;
};
