/*
 * Holds the counters and the list of armed events behind the inline wrappers of the header. Arming
 * turns "the nth from now" into an absolute count and sets a flag; a wrapper raises its counter
 * and, while the flag is set, hands the new count to Act, which looks for an event of that kind
 * and count. An event is used up when its turn comes.
 */
#include "pc/dos/host_calls.h"

#include <signal.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace pc::hostcall {

namespace detail {
unsigned counts[size_t(Kind::kKinds)] = {};
bool armed = false;
bool afresh = false;
}  // namespace detail

namespace {

struct Armed {
  Kind kind;
  unsigned at;  // the count at which it acts
  int error = 0;
  bool end = false;
  std::function<void()> action;
};

std::vector<Armed> pending;

void Arm(Kind kind, unsigned nth, Armed what) {
  what.kind = kind;
  // The wrapper raises the count before it compares: with 5 reads made, nth 2 gives 7, the second
  // read from now. An nth of 0 is taken as 1.
  what.at = detail::counts[size_t(kind)] + (nth == 0 ? 1 : nth);
  pending.push_back(std::move(what));
  detail::armed = true;
}

}  // namespace

bool detail::Act(Kind kind, unsigned n) {
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i].kind != kind || pending[i].at != n) continue;
    // Taken out first: an action may make calls of the same kind.
    Armed a = std::move(pending[i]);
    pending.erase(pending.begin() + long(i));
    detail::armed = !pending.empty();
    if (a.end) raise(SIGKILL);
    if (a.action) {
      // The action may arm more events or call Reset, since the loop does not go on after it. The
      // false lets the host call itself be made.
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
  // The events go with the counts, because their at is an absolute count. The afresh switch keeps
  // its value.
  for (unsigned& c : detail::counts) c = 0;
  pending.clear();
  detail::armed = false;
}

unsigned Calls(Kind kind) { return detail::counts[size_t(kind)]; }

void LookAfreshAlways(bool on) { detail::afresh = on; }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Open: return "open";
    case Kind::Create: return "create";
    case Kind::Read: return "read";
    case Kind::Write: return "write";
    case Kind::CopyRange: return "copy range";
    case Kind::Sync: return "sync";
    case Kind::Rename: return "rename";
    case Kind::Link: return "link";
    case Kind::Unlink: return "unlink";
    case Kind::Mkdir: return "mkdir";
    case Kind::Rmdir: return "rmdir";
    case Kind::Chmod: return "chmod";
    case Kind::SetXattr: return "setxattr";
    case Kind::SetTime: return "set time";
    case Kind::kKinds: break;
  }
  return "?";
}

}  // namespace pc::hostcall
