#include "pc/dos/host_calls.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>
#include <vector>

namespace pc::hostcall {

namespace {

struct Armed {
  Kind kind;
  unsigned at;  // the count at which it acts
  int error = 0;
  bool end = false;
  std::function<void()> action;
};

std::array<unsigned, size_t(Kind::kKinds)> counts{};
std::vector<Armed> armed;

void Arm(Kind kind, unsigned nth, Armed what) {
  what.kind = kind;
  what.at = counts[size_t(kind)] + (nth == 0 ? 1 : nth);
  armed.push_back(std::move(what));
}

}  // namespace

bool Fails(Kind kind) {
  const unsigned n = ++counts[size_t(kind)];
  if (armed.empty()) return false;
  for (size_t i = 0; i < armed.size(); ++i) {
    if (armed[i].kind != kind || armed[i].at != n) continue;
    // Taken out first: an action may make calls of the same kind.
    Armed a = std::move(armed[i]);
    armed.erase(armed.begin() + long(i));
    if (a.end) raise(SIGKILL);
    if (a.action) {
      a.action();
      return false;
    }
    errno = a.error;
    return true;
  }
  return false;
}

void FailAt(Kind kind, unsigned nth, int error) { Arm(kind, nth, {.kind = kind, .at = 0, .error = error}); }
void EndAt(Kind kind, unsigned nth) { Arm(kind, nth, {.kind = kind, .at = 0, .end = true}); }
void RunAt(Kind kind, unsigned nth, std::function<void()> action) {
  Arm(kind, nth, {.kind = kind, .at = 0, .action = std::move(action)});
}

void Reset() {
  counts = {};
  armed.clear();
}

unsigned Calls(Kind kind) { return counts[size_t(kind)]; }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Create: return "create";
    case Kind::Write: return "write";
    case Kind::Sync: return "sync";
    case Kind::Rename: return "rename";
    case Kind::Link: return "link";
    case Kind::Unlink: return "unlink";
    case Kind::Mkdir: return "mkdir";
    case Kind::Chmod: return "chmod";
    case Kind::SetXattr: return "setxattr";
    case Kind::SetTime: return "set time";
    case Kind::kKinds: break;
  }
  return "?";
}

}  // namespace pc::hostcall
