#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/console/terminal.h"
#include "pc/internal/bios/input.h"
#include "pc/internal/console/terminal_caps.h"
#include "pc/internal/console/terminal_signals.h"
#include "pc/internal/keyboard/decoder.h"
#include "pc/video/renderer.h"
#include "pc/video/video.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// clang-format off
// What the terminal is told on the way in and out.
constexpr const char kEnterScreen[]  = "\x1b[?1049h\x1b[?7l";
constexpr const char kMouseOn[]      = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char kLeaveScreen[]  = "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
constexpr const char kKeysOn[]       = "\x1b[>1u\x1b[?u";   // the keyboard protocol that reports locks, and its query
constexpr const char kKeysOff[]      = "\x1b[<u";
// clang-format on

constexpr int kEofLimit = 1000;
// A program that gets no SIGWINCH (started without a terminal of its own,
// outside the terminal's foreground process group) learns of a resize by
// looking: often while the notice asks for a larger terminal, now and then
// otherwise.
constexpr int kSizeLookNoticeMs = 250;
constexpr int kSizeLookMs = 1000;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& options) : options_(options) {}
  ~TerminalConsole() override { Stop(); }

  bool Start(std::string& error) override {
    in_ = options_.inFd;
    out_ = options_.outFd;
    // A closed standard input has ended before it began.
    inputClosed_ = fcntl(in_, F_GETFD) < 0;
    if (inputClosed_ && in_ <= 2) {
      // Its number stays taken, so no file opened later is read as keys.
      int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (null >= 0 && null != in_) {
        dup3(null, in_, O_CLOEXEC);
        close(null);
      }
    }
    // Only descriptors that are a terminal are treated as one: redirected
    // output draws nothing and redirected input is decoded as it comes.
    inTty_ = isatty(in_);
    outTty_ = isatty(out_);
    const char* term = std::getenv("TERM");
    if (outTty_) probed_ = internal::ProbeTerminal(out_, term, std::getenv("COLORTERM"));
    linuxConsole_ = inTty_ && IsLinuxConsole();
    TerminalCaps caps;
    caps.colors = probed_.colors;
    caps.trueColor = probed_.trueColor;
    caps.scrollRegion = probed_.scrollRegion;
    caps.backColorErase = probed_.backColorErase;
    caps.eraseChars = probed_.eraseChars;
    ChooseCharsets();
    caps.cursorShape = probed_.known && !(term && std::string_view(term).starts_with("linux"));
    renderer_.SetCaps(caps);
    ReadSize();
    haveSaved_ = inTty_ && tcgetattr(in_, &saved_) == 0;
    if (inTty_ || outTty_) {
      if (!internal::InstallTerminalSignals()) {
        error = "cannot set up the terminal: " + std::string(std::strerror(errno));
        return false;
      }
      internal::ArmTerminalRestore(outTty_ ? out_ : -1, haveSaved_ ? in_ : -1, haveSaved_ ? &saved_ : nullptr);
      Raw();
      if (KeysFromTerminal()) WriteAll(out_, kKeysOn);
      SetRestoreSequence();
    }
    started_ = true;
    suspended_ = false;
    inputRaw_ = true;
    return true;
  }

  void Stop() override {
    if (!started_) return;
    started_ = false;
    // A suspended screen has been left already: the terminal shows what a
    // child left on it.
    if (outTty_ && inScreen_ && !suspended_) WriteAll(out_, kLeaveScreen);
    if (KeysFromTerminal()) WriteAll(out_, kKeysOff);
    if (haveSaved_) tcsetattr(in_, TCSAFLUSH, &saved_);
    internal::DisarmTerminalRestore();
    internal::UninstallTerminalSignals();
    inScreen_ = false;
  }

  int Rows() const override { return rows_; }
  bool HasColor() const override { return probed_.colors > 0; }
  bool HasMouse() const override { return probed_.mouse && KeysFromTerminal(); }

  void EnterScreen() override {
    if (inScreen_) return;
    inScreen_ = true;
    if (!outTty_) return;
    WriteAll(out_, kEnterScreen);
    if (HasMouse()) WriteAll(out_, kMouseOn);
    renderer_.Invalidate();
    SetRestoreSequence();
  }

  void Show(const ScreenFrame& frame, bool full) override {
    if (!inScreen_ || !outTty_ || suspended_) return;
    if (full) renderer_.Invalidate();
    std::string out;
    renderer_.Render(frame, out);
    if (!out.empty()) WriteAll(out_, out);
  }

  bool Wait(int timeoutMs) override {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
      HandleResize(true);
      if (inputClosed_) return EndOfInput();
      int wait = -1;
      auto now = Clock::now();
      if (timeoutMs >= 0) wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
      if (decoder_.Pending()) {
        int esc = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                          lastByte_ + std::chrono::milliseconds(options_.escTimeoutMs) - now)
                          .count());
        wait = wait < 0 ? esc : std::min(wait, esc);
      }
      if (wait < -1) wait = 0;
      if (timeoutMs >= 0 && wait < 0) wait = 0;
      if (outTty_ && inScreen_ && !suspended_) {
        int look = renderer_.ShowingNotice() ? kSizeLookNoticeMs : kSizeLookMs;
        wait = wait < 0 ? look : std::min(wait, look);
      }
      pollfd fds[2] = {{in_, POLLIN, 0}, {internal::TerminalWakeFd(), POLLIN, 0}};
      int n = poll(fds, 2, wait);
      if (n < 0 && errno != EINTR) return false;
      if (n > 0 && fds[1].revents) {
        internal::DrainTerminalWake();
        // A resize that came with the input is seen before the input is.
        HandleResize();
      }
      bool got = false;
      if (n > 0 && (fds[0].revents & POLLNVAL)) inputClosed_ = true;
      else if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) got = ReadInput();
      else got = EscTimeout();
      if (got) return true;
      if (timeoutMs >= 0 && Clock::now() >= deadline) return false;
    }
  }

  void Poll() override {
    HandleResize();
    pollfd p{in_, POLLIN, 0};
    if (!inputClosed_ && poll(&p, 1, 0) > 0) ReadInput();
    EscTimeout();
  }

  void WriteHost(int handle, std::string_view text) override {
    std::fflush(nullptr);
    int fd = handle == 2 ? 2 : 1;
    const TerminalCharset& charset = hostTty_[fd - 1] ? screenCharset_ : plainCharset_;
    if (charset.Utf8()) {
      WriteAll(fd, text);
      return;
    }
    std::string converted;
    charset.AppendText(text, converted);
    WriteAll(fd, converted);
  }

  void Bell() override {
    if (outTty_) WriteAll(out_, "\a");
  }

  void Suspend() override {
    if (!suspended_) {
      suspended_ = true;
      if (outTty_ && inScreen_) WriteAll(out_, kLeaveScreen);
    }
    if (inputRaw_) {
      inputRaw_ = false;
      if (KeysFromTerminal()) WriteAll(out_, kKeysOff);
      if (haveSaved_) tcsetattr(in_, TCSADRAIN, &saved_);
    }
  }

  void ResumeInput() override {
    if (inputRaw_) return;
    inputRaw_ = true;
    Raw();
    if (KeysFromTerminal()) WriteAll(out_, kKeysOn);
  }

  void Resume() override {
    ResumeInput();
    if (!suspended_) return;
    suspended_ = false;
    if (outTty_ && inScreen_) {
      WriteAll(out_, kEnterScreen);
      if (HasMouse()) WriteAll(out_, kMouseOn);
    }
    ReadSize();
    renderer_.Invalidate();
  }

 private:
  // Keys and mouse reports come from the terminal the screen is drawn on.
  bool KeysFromTerminal() const { return inTty_ && outTty_; }

  bool IsLinuxConsole() const {
    char type = 0;
    return ioctl(in_, KDGKBTYPE, &type) == 0;
  }

  // The screen and the plain lines follow the locale's character set; the
  // Linux console keeps its own mode (UTF-8 or 8-bit), which decides there.
  void ChooseCharsets() {
    const std::string locale = TerminalCharset::LocaleCodeset();
    char type = 0;
    int mode = 0;
    bool consoleUtf8 = false;
    const bool* linuxConsole = nullptr;
    if (outTty_ && ioctl(out_, KDGKBTYPE, &type) == 0 && ioctl(out_, KDGKBMODE, &mode) == 0) {
      consoleUtf8 = mode == K_UNICODE;
      linuxConsole = &consoleUtf8;
    }
    const std::string codeset = internal::TerminalCodeset(locale, linuxConsole);
    screenCharset_ = TerminalCharset(codeset, outTty_ ? probed_.alternate : AlternateCharset{});
    plainCharset_ = TerminalCharset(codeset, AlternateCharset{});
    renderer_.SetCharset(screenCharset_);
    for (int fd : {1, 2}) hostTty_[fd - 1] = isatty(fd) && outTty_;
  }

  void Raw() {
    if (!haveSaved_) return;
    struct termios raw = saved_;
    // Keys come as bytes, Ctrl+C and Ctrl+S included; output keeps its line
    // ends so that plain lines before the screen is used still look right.
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSADRAIN, &raw);
  }

  void SetRestoreSequence() {
    std::string seq;
    if (screenCharset_.UsesAlternate()) seq += screenCharset_.Alternate().exit;
    if (inScreen_) seq += kLeaveScreen;
    if (KeysFromTerminal()) seq += kKeysOff;
    internal::SetTerminalRestoreSequence(seq);
  }

  void ReadSize() {
    struct winsize ws {};
    if (outTty_ && ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
    TerminalCaps caps = renderer_.Caps();
    caps.rows = rows_;
    caps.cols = cols_;
    // How line ends reach the terminal decides which moves the renderer
    // may make with CR and LF.
    struct termios modes {};
    if (outTty_ && tcgetattr(out_, &modes) == 0) {
      const bool post = modes.c_oflag & OPOST;
      caps.carriageReturn = !(post && (modes.c_oflag & OCRNL));
      caps.newlineReturns = post && (modes.c_oflag & ONLCR);
    }
    renderer_.SetCaps(caps);
  }

  // The terminal's size now, when it differs from the one the screen is
  // drawn for.
  bool SizeChanged() const {
    struct winsize ws {};
    return ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
           (ws.ws_row != rows_ || ws.ws_col != cols_);
  }

  // On SIGWINCH or SIGCONT; with `look`, also when the size changed
  // without a signal.
  void HandleResize(bool look = false) {
    if (!internal::TakeResize() && !(look && outTty_ && inScreen_ && !suspended_ && SizeChanged())) return;
    if (internal::TakeContinue() && inputRaw_) {
      Raw();
      if (outTty_ && inScreen_ && !suspended_) {
        WriteAll(out_, kEnterScreen);
        if (HasMouse()) WriteAll(out_, kMouseOn);
      }
    }
    ReadSize();
    if (inScreen_) {
      InvalidateScreen();
      FlushScreen();
    }
  }

  void ReadLocks() {
    if (!linuxConsole_) return;
    char leds = 0;
    if (ioctl(in_, KDGKBLED, &leds) != 0) return;
    InputEvent e;
    e.kind = InputEvent::Locks;
    e.locks = uint8_t((leds & K_CAPSLOCK ? shift::kCapsLock : 0) | (leds & K_NUMLOCK ? shift::kNumLock : 0) |
                      (leds & K_SCROLLLOCK ? shift::kScrollLock : 0));
    e.lockMask = shift::kCapsLock | shift::kNumLock | shift::kScrollLock;
    internal::DeliverInput(e);
  }

  // True when a key or a mouse event was handed on.
  bool Deliver(std::vector<InputEvent> events) {
    ReadLocks();
    // While the terminal shows only the notice, a key or a click would act
    // on a screen the user cannot see (a delete, then Y to its question):
    // they are thrown away, the lock keys kept.
    if (inScreen_ && !suspended_ && renderer_.ShowingNotice())
      std::erase_if(events, [](const InputEvent& e) { return e.kind != InputEvent::Locks; });
    internal::DeliverInput(events);
    for (const auto& e : events)
      if (e.kind != InputEvent::Locks) return true;
    return false;
  }

  bool ReadInput() {
    char buf[4096];
    ssize_t n = read(in_, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      inputClosed_ = true;  // the waits give Esc from here on; a poll finds nothing
      return false;
    }
    if (n < 0) return false;
    lastByte_ = Clock::now();
    std::vector<InputEvent> events;
    decoder_.Feed(std::string_view(buf, size_t(n)), events);
    return Deliver(std::move(events));
  }

  bool EscTimeout() {
    if (!decoder_.Pending()) return false;
    if (Clock::now() - lastByte_ < std::chrono::milliseconds(options_.escTimeoutMs)) return false;
    std::vector<InputEvent> events;
    decoder_.Timeout(events);
    return Deliver(std::move(events));
  }

  // The terminal is gone: every wait gets Esc so the program can unwind,
  // and a program that keeps waiting is ended rather than left spinning.
  bool EndOfInput() {
    if (++eofWaits_ > kEofLimit) {
      Stop();
      std::fprintf(stderr, "the terminal's input has ended\n");
      std::_Exit(1);
    }
    internal::DeliverInput(InputEvent{.kind = InputEvent::Key, .key = 0x011B});
    return true;
  }

  TerminalOptions options_;
  int in_ = 0, out_ = 1;
  bool inTty_ = false, outTty_ = false, linuxConsole_ = false;
  bool started_ = false, inScreen_ = false, suspended_ = false;
  bool inputRaw_ = true;  // keys are read raw (not while a child has the terminal)
  bool haveSaved_ = false;
  struct termios saved_ {};
  internal::ProbedTerminal probed_;
  int rows_ = 25, cols_ = 80;
  Renderer renderer_;
  TerminalCharset screenCharset_;     // with the line-drawing set of the terminal
  TerminalCharset plainCharset_;      // for output that is not the terminal
  bool hostTty_[2] = {false, false};  // standard output, standard error
  KeyDecoder decoder_;
  Clock::time_point lastByte_{};
  bool inputClosed_ = false;
  int eofWaits_ = 0;
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole(const TerminalOptions& options) {
  return std::make_unique<TerminalConsole>(options);
}

}  // namespace pc
