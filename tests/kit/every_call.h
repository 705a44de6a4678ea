// An operation run once per host call it makes: with that call failing, and
// with the process ended right there (in a child, as kill -9 ends it), each
// time on a fixture of its own, checked afterwards. The count of calls of
// each kind is printed, so a change that adds host calls is seen.
//
//   testkit::RunAtEveryCall<Drive>({.name = "the save",
//                                   .roots = [](Drive& d) { return std::vector<testkit::Root>{{'C', ...}}; },
//                                   .mayChange = [](const std::string& path) { return path == "C:TWO.TXT"; },
//                                   .op = [](Drive& d) { ... }, .check = [](Drive& d, const Trial& t) { ... }});
//
// With `roots`, every run is also held to what must always hold: nothing
// but the paths `mayChange` names differs from before (name and case,
// bytes, mode, time, DOS attributes), nothing is new but temporary files of
// the pattern, and the next operation on their folder removes those (a
// file the PC failed to remove may stay while the program runs). After a
// failure the program goes on: the PC finds every name as the host has it,
// and no handle is left open.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "pc/machine/host_calls.h"
#include "tests/kit/host_tree.h"

namespace testkit {

// Every kind of host call.
inline std::vector<pc::hostcall::Kind> AllKinds() {
  std::vector<pc::hostcall::Kind> all;
  for (size_t k = 0; k < size_t(pc::hostcall::Kind::kKinds); ++k) all.push_back(pc::hostcall::Kind(k));
  return all;
}

// Whether a call of the kind reads (a file's data, a directory, the facts
// of an entry), so that a failing disk there is a read fault.
inline bool Reads(pc::hostcall::Kind kind) {
  using pc::hostcall::Kind;
  switch (kind) {
    case Kind::Read:
    case Kind::OpenDir:
    case Kind::StatDir:
    case Kind::ReadDir:
    case Kind::StatEntry:
    case Kind::DosAttrib:
    case Kind::CanEnter: return true;
    default: return false;
  }
}

// The errors a call of the kind is failed with: a failing disk always, a
// full one where it can take room, refused permission where the host asks
// for it, another file system where two can meet.
inline std::vector<int> ErrorsFor(pc::hostcall::Kind kind) {
  using pc::hostcall::Kind;
  switch (kind) {
    case Kind::Open: return {EIO, EACCES};
    case Kind::Read:
    case Kind::StatDir:
    case Kind::ReadDir: return {EIO};
    case Kind::Write:
    case Kind::Sync: return {EIO, ENOSPC};
    case Kind::CopyRange: return {EIO, ENOSPC, EXDEV};
    case Kind::Rename:
    case Kind::Link: return {EIO, ENOSPC, EACCES, EXDEV};
    case Kind::Create:
    case Kind::Mkdir:
    case Kind::SetXattr: return {EIO, ENOSPC, EACCES};
    default: return {EIO, EACCES};
  }
}

// One run: which call was failed or ended (none for the first, plain run).
struct Trial {
  bool armed = false;
  bool killed = false;  // the process ended at the call
  int error = 0;        // the call failed with this errno
  pc::hostcall::Kind kind{};
  unsigned nth = 0;
  std::string When() const {
    if (!armed) return "unarmed";
    return std::string(killed ? "killed at " : "failed (errno " + std::to_string(error) + ") at ") +
           pc::hostcall::KindName(kind) + " #" + std::to_string(nth);
  }
  bool Failed() const { return armed && !killed; }
  // The words a user is told for the error: a failing disk is a read fault
  // where the call reads (a file, a directory), a write fault where it
  // writes (and where a file is opened as it is, to read it or to sync it,
  // either: see Tells).
  std::string Words() const {
    switch (error) {
      case EIO: return Reads(kind) ? "READ FAULT" : "WRITE FAULT";
      case ENOSPC: return "DISK FULL";
      case EACCES: return "ACCESS DENIED";
      case EXDEV: return "NOT SAME DRIVE";
      default: return "DOS ERROR";
    }
  }
  // Whether `said` tells the error, after `prefix` ("NOT SAVED: ").
  bool Tells(std::string_view said, std::string_view prefix = {}) const {
    const std::string p(prefix);
    if (said.find(p + Words()) != std::string_view::npos) return true;
    return error == EIO && kind == pc::hostcall::Kind::Open && said.find(p + "READ FAULT") != std::string_view::npos;
  }
};

template <class Fixture>
struct EveryCall {
  const char* name = "";
  std::vector<pc::hostcall::Kind> kinds = AllKinds();
  // The errors each call is failed with; empty: ErrorsFor its kind.
  std::vector<int> errors;
  bool kills = true;
  // The drives the operation works on, and the paths of them ("C:OUT/A.TXT")
  // it may change; none: no check of the whole tree.
  std::function<std::vector<Root>(Fixture&)> roots;
  std::function<bool(const std::string&)> mayChange;
  // Anything to arm before the operation on every run (a host that refuses
  // a kind of call, say).
  std::function<void(Fixture&)> prepare;
  std::function<void(Fixture&)> op;
  std::function<void(Fixture&, const Trial&)> check;
};

namespace detail {

// The PC looks at directories afresh while the runs last: the calls an
// operation makes are the same every time, however long it takes.
struct Afresh {
  Afresh() { pc::hostcall::LookAfreshAlways(true); }
  ~Afresh() { pc::hostcall::LookAfreshAlways(false); }
};

// What a run sees before the operation. Taken by the PC's own services
// too (the 8.3 names, the free handles), so the run that counts the calls
// takes it as well: the PC then knows the same of its folders at the start
// of every run.
struct Before {
  std::vector<Root> roots;
  HostTree tree;
  int handles = 0;
};

template <class Fixture>
Before TakeBefore(const EveryCall<Fixture>& e, Fixture& f) {
  Before b;
  if (e.roots) {
    b.roots = e.roots(f);
    b.tree = TakeTree(b.roots);
    b.handles = FreeHandles();
  }
  return b;
}

template <class Fixture>
void RunOnce(const EveryCall<Fixture>& e, const Trial& t) {
  namespace hc = pc::hostcall;
  SCOPED_TRACE(std::string(e.name) + ", " + t.When());
  Fixture f;
  const Before taken = TakeBefore(e, f);
  const std::vector<Root>& roots = taken.roots;
  const HostTree& before = taken.tree;
  const int handles = taken.handles;
  if (t.killed) {
    std::cout.flush();
    pid_t child = fork();
    if (child == 0) {
      hc::Reset();
      hc::EndAt(t.kind, t.nth);
      if (e.prepare) e.prepare(f);
      e.op(f);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the call was not reached again";
  } else {
    hc::Reset();
    // Armed before what every run arms, which it takes the place of.
    if (t.armed) hc::FailAt(t.kind, t.nth, t.error);
    if (e.prepare) e.prepare(f);
    e.op(f);
    hc::Reset();
  }
  if (e.roots) {
    const HostTree after = TakeTree(roots);
    ExpectOnlyChanged(before, after, e.mayChange);
    const std::vector<std::string> left = SweepTemps(roots);
    // Only a file the PC could not remove may stay, while the program runs.
    if (!(t.Failed() && t.kind == hc::Kind::Unlink)) {
      for (const std::string& path : left) ADD_FAILURE() << path << " is left after the sweep";
    }
    // A new program would look at the folders afresh; this one must not
    // lag behind what it did itself.
    if (!t.killed) {
      ExpectPcSeesHost(before, after, roots);
      EXPECT_EQ(FreeHandles(), handles) << "a handle was left open";
    }
  }
  e.check(f, t);
  hc::Reset();
}

}  // namespace detail

// Returns the number of runs made.
template <class Fixture>
int RunAtEveryCall(const EveryCall<Fixture>& e) {
  namespace hc = pc::hostcall;
  detail::Afresh afresh;
  std::vector<unsigned> counts;
  {
    Fixture f;
    detail::TakeBefore(e, f);
    hc::Reset();
    if (e.prepare) e.prepare(f);
    e.op(f);
    for (hc::Kind k : e.kinds) counts.push_back(hc::Calls(k));
    hc::Reset();
  }
  int runs = 0;
  detail::RunOnce(e, Trial{});
  ++runs;
  for (size_t i = 0; i < e.kinds.size(); ++i) {
    for (unsigned n = 1; n <= counts[i]; ++n) {
      for (int error : e.errors.empty() ? ErrorsFor(e.kinds[i]) : e.errors) {
        detail::RunOnce(e, Trial{.armed = true, .killed = false, .error = error, .kind = e.kinds[i], .nth = n});
        ++runs;
      }
      if (!e.kills) continue;
      detail::RunOnce(e, Trial{.armed = true, .killed = true, .kind = e.kinds[i], .nth = n});
      ++runs;
    }
  }
  std::cout << "[ calls    ] " << e.name << ":";
  for (size_t i = 0; i < e.kinds.size(); ++i)
    if (counts[i]) std::cout << " " << hc::KindName(e.kinds[i]) << " " << counts[i];
  std::cout << " (" << runs << " runs)" << std::endl;
  return runs;
}

}  // namespace testkit
