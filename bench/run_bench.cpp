// The cost of running a program from the file manager: the time from the
// key that starts it to the child's first output, and from the child's end
// to the main screen drawn again, with the image in EMS and in the swap
// file, against the same child started directly by a shell (sh -c).
//
//   run_bench <distribution folder> [runs]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  std::vector<double> toOutput, toScreen;
};

// The child: a line into the FIFO as its first output and one as its last.
void WriteChild(const fs::path& path, const fs::path& fifo) {
  std::ofstream(path) << "#!/bin/sh\necho start > '" << fifo.string() << "'\necho end > '" << fifo.string() << "'\n";
  chmod(path.c_str(), 0755);
}

// Reads what is there from `fd` into `out`; true when something came.
bool Drain(int fd, std::string& out) {
  char buf[65536];
  bool got = false;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    out.append(buf, size_t(n));
    got = true;
  }
}

// What the terminal was sent, and when each piece of it was read: a wait
// for the FIFO reads the terminal too (the program must not block on a full
// terminal), so a marker may be in hand before the wait for it starts.
struct Screen {
  std::string bytes;
  std::vector<std::pair<size_t, Clock::time_point>> arrived;  // end offset of each read, its time

  void Read(int pty) {
    if (Drain(pty, bytes)) arrived.emplace_back(bytes.size(), Clock::now());
  }
  // When the byte at `offset` was read.
  Clock::time_point At(size_t offset) const {
    for (const auto& [end, time] : arrived)
      if (offset < end) return time;
    return Clock::now();
  }
  Clock::time_point LastRead() const { return arrived.empty() ? Clock::now() : arrived.back().second; }
};

// Lines from the FIFO, each with the time it was read.
std::string fifoLines;
Clock::time_point fifoReadAt;

// Waits until `fd` gives a line (or one is left from the last read); the
// time it came.
bool WaitLine(int fd, int pty, Screen& screen, Clock::time_point& at, int timeoutMs = 10000) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t nl = fifoLines.find('\n');
    if (nl != std::string::npos) {
      fifoLines.erase(0, nl + 1);
      at = fifoReadAt;
      return true;
    }
    if (Clock::now() >= end) return false;
    pollfd p[2] = {{fd, POLLIN, 0}, {pty, POLLIN, 0}};
    poll(p, pty >= 0 ? 2 : 1, 50);
    // The FIFO first: a line and the screen drawn after it, ready at once,
    // keep their order.
    if ((p[0].revents & POLLIN) && Drain(fd, fifoLines)) fifoReadAt = Clock::now();
    if (pty >= 0 && (p[1].revents & POLLIN)) screen.Read(pty);
  }
}

// Waits until the terminal output holds `marker` after offset `from` (it
// may have come already), then for `quietMs` without output; the time the
// marker came.
bool WaitScreen(int pty, Screen& screen, size_t from, const std::string& marker, Clock::time_point& at, int quietMs,
                int timeoutMs = 10000) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool seen = false;
  auto last = screen.LastRead();
  auto look = [&] {
    size_t found = screen.bytes.find(marker, from);
    if (seen || found == std::string::npos) return;
    seen = true;
    at = screen.At(found + (marker.empty() ? 0 : marker.size() - 1));
  };
  look();
  while (Clock::now() < end) {
    pollfd p{pty, POLLIN, 0};
    poll(&p, 1, 5);
    if (p.revents & POLLIN) {
      screen.Read(pty);
      last = screen.LastRead();
      look();
    }
    if (seen && Ms(Clock::now() - last) >= quietMs) return true;
  }
  return false;
}

void Key(int pty, const std::string& bytes) {
  ssize_t n = write(pty, bytes.data(), bytes.size());
  (void)n;
}

bool RunInFileManager(const fs::path& root, unsigned ems, int runs, int fifo, Figures& f) {
  int pty = -1;
  winsize size{25, 80, 0, 0};
  pid_t pid = forkpty(&pty, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir((root / "kvndir").c_str()) != 0) _exit(127);
    std::string drives = "DOSDRIVES=C=" + root.string(), emsVar = "DOSEMS=" + std::to_string(ems);
    const char* env[] = {drives.c_str(),        emsVar.c_str(), "DOSMOUSE=0",         "DOSDISPLAY=vga",
                         "TERM=xterm-256color", "HOME=/",       "PATH=/usr/bin:/bin", nullptr};
    execle("./KVN.EXE", "KVN.EXE", nullptr, env);
    _exit(127);
  }
  fcntl(pty, F_SETFL, O_NONBLOCK);
  Screen screen;
  Clock::time_point at;
  bool ok = WaitScreen(pty, screen, 0, "free ram", at, 500);
  // The tree's last directory (TOOLS) into the file pane, the bar on CHILD.
  if (ok) {
    Key(pty, "\x1b[F");
    WaitScreen(pty, screen, screen.bytes.size(), "TOOLS", at, 300);
    Key(pty, "\r");
    WaitScreen(pty, screen, screen.bytes.size(), "CHILD", at, 300);
    Key(pty, "C");
    WaitScreen(pty, screen, screen.bytes.size(), "CHILD", at, 300, 600);
  }
  const char* failed = ok ? "" : "the main screen did not come up";
  for (int i = 0; ok && i < runs; ++i) {
    Clock::time_point started, first, ended, drawn;
    // A key that comes while the file manager throws type-ahead away (as it
    // does before every command) is lost: the run is started again and that
    // try not counted. The main screen is looked for from the key on: it
    // can be read in the same moment as the child's last line.
    ok = false;
    size_t from = 0;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
      from = screen.bytes.size();
      started = Clock::now();
      Key(pty, "\r");
      ok = WaitLine(fifo, pty, screen, first, 2000);
    }
    if (!ok) failed = "the child did not start";
    if (ok && !(ok = WaitLine(fifo, pty, screen, ended))) failed = "the child did not end";
    if (ok && !(ok = WaitScreen(pty, screen, from, "free ram", drawn, 300)))
      failed = "the main screen did not come back";
    if (!ok) break;
    f.toOutput.push_back(Ms(first - started));
    f.toScreen.push_back(Ms(drawn - ended));
  }
  if (!ok) {
    termios t{};
    tcgetattr(pty, &t);
    std::fprintf(stderr, "run_bench: terminal ICRNL %d ICANON %d ECHO %d\n", int((t.c_iflag & ICRNL) != 0),
                 int((t.c_lflag & ICANON) != 0), int((t.c_lflag & ECHO) != 0));
    // Is the program still answering keys?
    size_t before = screen.bytes.size();
    Key(pty, "\t");
    WaitScreen(pty, screen, before, "", at, 300, 1500);
    const std::string& out = screen.bytes;
    std::fprintf(stderr, "run_bench: after Tab %zu more bytes; Unable %d, DOS error %d, Swap %d\n", out.size() - before,
                 int(out.find("Unable") != std::string::npos), int(out.find("DOS error") != std::string::npos),
                 int(out.find("Swap ") != std::string::npos));
  }
  if (!ok)
    std::fprintf(stderr, "run_bench: DOSEMS=%u: %zu runs, then %s; the terminal's last output: %s\n", ems,
                 f.toOutput.size(), failed,
                 screen.bytes.substr(screen.bytes.size() > 3000 ? screen.bytes.size() - 3000 : 0).c_str());
  Key(pty, "\x1b");
  usleep(200000);
  Key(pty, "\x1b");
  usleep(200000);
  Key(pty, "y");
  usleep(300000);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(pty);
  return ok;
}

bool RunDirectly(const fs::path& child, int runs, int fifo, Figures& f) {
  for (int i = 0; i < runs; ++i) {
    Clock::time_point started = Clock::now(), first, ended;
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", child.c_str(), nullptr);
      _exit(127);
    }
    Screen none;
    if (!WaitLine(fifo, -1, none, first) || !WaitLine(fifo, -1, none, ended)) return false;
    waitpid(pid, nullptr, 0);
    Clock::time_point back = Clock::now();
    f.toOutput.push_back(Ms(first - started));
    f.toScreen.push_back(Ms(back - ended));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_bench <distribution folder> [runs]\n");
    return 2;
  }
  const fs::path dist = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  std::string pattern = (fs::temp_directory_path() / "kvn-run-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "kvndir");
  fs::create_directories(root / "tools");
  for (const char* f : {"KVN.EXE", "KVN.OVR", "COMMAND.COM"}) fs::copy_file(dist / f, root / "kvndir" / f);
  const fs::path fifoPath = root / "fifo";
  mkfifo(fifoPath.c_str(), 0600);
  int fifo = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK);
  int keepOpen = open(fifoPath.c_str(), O_WRONLY);
  WriteChild(root / "tools" / "child", fifoPath);

  Figures ems, disk, direct;
  bool ok = RunDirectly(root / "tools" / "child", runs, fifo, direct) && RunInFileManager(root, 256, runs, fifo, ems) &&
            RunInFileManager(root, 0, runs, fifo, disk);
  close(keepOpen);
  close(fifo);
  std::error_code ec;
  fs::remove_all(root, ec);
  if (!ok) {
    std::fprintf(stderr, "run_bench: a run did not finish\n");
    return 1;
  }
  const double d1 = Median(direct.toOutput), d2 = Median(direct.toScreen);
  const std::string title = "medians of " + std::to_string(runs) + " runs";
  std::printf("%-28s %14s %14s\n", title.c_str(), "key to output", "end to screen");
  std::printf("%-28s %11.2f ms %11.2f ms\n", "sh -c child", d1, d2);
  for (auto [name, f] :
       {std::pair<const char*, Figures*>{"file manager, EMS", &ems}, {"file manager, swap file", &disk}}) {
    double a = Median(f->toOutput), b = Median(f->toScreen);
    std::printf("%-28s %11.2f ms %11.2f ms   (+%.2f ms, +%.2f ms)\n", name, a, b, a - d1, b - d2);
  }
  return 0;
}
