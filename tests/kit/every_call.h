// An operation run once per host call it makes: with that call failing, and
// with the process ended right there (in a child, as kill -9 ends it), each
// time on a fixture of its own, checked afterwards. The count of calls of
// each kind is printed, so a change that adds host calls is seen.
//
//   testkit::RunAtEveryCall<Drive>({.name = "the save", .kinds = {Kind::Sync, Kind::Rename},
//                                   .op = [](Drive& d) { ... }, .check = [](Drive& d, const Trial& t) { ... }});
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

#include "pc/dos/host_calls.h"

namespace testkit {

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
};

template <class Fixture>
struct EveryCall {
  const char* name = "";
  std::vector<pc::hostcall::Kind> kinds;
  std::vector<int> errors = {EIO};
  bool kills = true;
  // Anything to arm before the operation on every run (a host that refuses
  // a kind of call, say).
  std::function<void(Fixture&)> prepare;
  std::function<void(Fixture&)> op;
  std::function<void(Fixture&, const Trial&)> check;
};

// Returns the number of runs made.
template <class Fixture>
int RunAtEveryCall(const EveryCall<Fixture>& e) {
  namespace hc = pc::hostcall;
  std::vector<unsigned> counts;
  {
    Fixture f;
    hc::Reset();
    if (e.prepare) e.prepare(f);
    e.op(f);
    std::cout << "[ calls    ] " << e.name << ":";
    for (hc::Kind k : e.kinds) {
      counts.push_back(hc::Calls(k));
      std::cout << " " << hc::KindName(k) << " " << hc::Calls(k);
    }
    std::cout << std::endl;
    hc::Reset();
    e.check(f, Trial{});
  }
  int runs = 1;
  for (size_t i = 0; i < e.kinds.size(); ++i) {
    for (unsigned n = 1; n <= counts[i]; ++n) {
      for (int error : e.errors) {
        Trial t{.armed = true, .killed = false, .error = error, .kind = e.kinds[i], .nth = n};
        SCOPED_TRACE(std::string(e.name) + ", " + t.When());
        Fixture f;
        hc::Reset();
        if (e.prepare) e.prepare(f);
        hc::FailAt(t.kind, n, error);
        e.op(f);
        hc::Reset();
        e.check(f, t);
        ++runs;
      }
      if (!e.kills) continue;
      Trial t{.armed = true, .killed = true, .kind = e.kinds[i], .nth = n};
      SCOPED_TRACE(std::string(e.name) + ", " + t.When());
      Fixture f;
      std::cout.flush();
      pid_t child = fork();
      if (child == 0) {
        hc::Reset();
        if (e.prepare) e.prepare(f);
        hc::EndAt(t.kind, n);
        e.op(f);
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the call was not reached again";
      e.check(f, t);
      ++runs;
    }
  }
  return runs;
}

}  // namespace testkit
