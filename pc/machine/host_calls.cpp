/*
 * Holds the hook that is asked before a host call is made, and a ready-made one that counts calls
 * by kind and acts on chosen ones. Arming queues an entry in `pending`; Counted raises the count
 * of the kind and carries out the entry whose number has come up. The counts and the queue have no
 * lock, so arming, resetting and reading belong on one thread.
 */
#include "pc/machine/host_calls.h"

#include <signal.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace pc::hostcall {

namespace detail {
std::atomic<Hook> hook{nullptr};
bool afresh = false;
bool changesOld = false;
}  // namespace detail

namespace {

// The counted hook's state, the arming thread's alone: other threads only
// read `counted`, their own copy of which is never set.
struct Armed {
  Kind kind;
  unsigned at;  // the count at which it acts
  int error = 0;
  bool end = false;
  std::function<void()> action;
};

thread_local bool counted = false;
unsigned counts[size_t(Kind::kKinds)] = {};
std::vector<Armed> pending;

int Counted(Kind kind, const char* /*name*/) {
  if (!counted) return 0;  // a read-ahead worker's call
  // Counted before the search, so the first call after Reset is number 1.
  const unsigned n = ++counts[size_t(kind)];
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i].kind != kind || pending[i].at != n) continue;
    // Taken out first: an action may make calls of the same kind.
    Armed a = std::move(pending[i]);
    pending.erase(pending.begin() + long(i));
    if (a.end) raise(SIGKILL);
    if (a.action) {
      // The 0 returned after the action lets the host call go ahead, on files as the action left
      // them.
      a.action();
      return 0;
    }
    return a.error;
  }
  return 0;
}

void Count() {
  counted = true;
  detail::hook.store(Counted);
}

void Arm(Kind kind, unsigned nth, Armed what) {
  // With another hook or none in place, counting starts from zero on this thread; otherwise
  // entries armed earlier stay queued.
  if (detail::hook.load() != Counted) Reset();
  what.kind = kind;
  // Counts from now, not from Reset: after 3 renames, nth 2 acts on the 5th. An nth of 0 is taken
  // as 1.
  what.at = counts[size_t(kind)] + (nth == 0 ? 1 : nth);
  pending.push_back(std::move(what));
}

}  // namespace

void SetHook(Hook h) {
  // Drops the armed entries but leaves the counts, which Reset clears.
  pending.clear();
  detail::hook.store(h);
}

void FailAt(Kind kind, unsigned nth, int error) { Arm(kind, nth, {.kind = kind, .at = 0, .error = error}); }
void EndAt(Kind kind, unsigned nth) { Arm(kind, nth, {.kind = kind, .at = 0, .end = true}); }
void RunAt(Kind kind, unsigned nth, std::function<void()> action) {
  Arm(kind, nth, {.kind = kind, .at = 0, .action = std::move(action)});
}

void Reset() {
  for (unsigned& c : counts) c = 0;
  pending.clear();
  Count();
}

unsigned Calls(Kind kind) { return counts[size_t(kind)]; }

void LookAfreshAlways(bool on) { detail::afresh = on; }

void ChangesLookOld(bool on) { detail::changesOld = on; }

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
    case Kind::OpenDir: return "open dir";
    case Kind::StatDir: return "stat dir";
    case Kind::ReadDir: return "read dir";
    case Kind::StatEntry: return "stat entry";
    case Kind::DosAttrib: return "dos attrib";
    case Kind::CanEnter: return "can enter";
    case Kind::kKinds: break;
  }
  return "?";
}

}  // namespace pc::hostcall
