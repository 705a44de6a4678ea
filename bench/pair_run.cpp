// Runs commands side by side, round after round, each round in another
// order, and prints every figure with its spread and its ratio to a peer
// taken round by round (the same round's figures against each other, so a
// change in the machine's load falls on both alike):
//
//   pair_run [options] --case NAME [--metric KEY] [--in DIR] [--vs NAME] CMD ARGS...
//            [--case NAME ...]...
//     --rounds N     measured rounds (9)
//     --warm N       unmeasured rounds first (1)
//     --peer NAME    the case the others are set against (the first)
//     --cpus LIST    run every command (and the busy processes) on these
//                    CPUs only, as taskset -c LIST does (e.g. 0,1)
//     --busy N       N processes that only spin, started before the first
//                    round and ended after the last: a loaded machine
//     --cold         drop the host's caches before every run (root only:
//                    without the right the runs are skipped and a line says
//                    so)
//     --unit NAME    what a --metric figure counts, for the output ("ms";
//                    "B" for pty_screen's keybytes=)
//   per case:
//     --metric KEY   the figure is KEY=<milliseconds> from the command's
//                    output (pty_screen's ms=) instead of its whole run
//     --in DIR       run it in DIR
//     --vs NAME      set it against that case instead of the peer; may be
//                    given more than once, a ratio to each
//     --prep CMD     run CMD (by /bin/sh -c, in --in's folder) before every
//                    run of the case, untimed: a copy's destination emptied;
//                    when it fails, so does the run
//   --sum NAME A+B   a figure that is the sum of cases A and B in each round
//                    (du -s of a tree and the floor's screen: what a program
//                    that reads the tree and then paints costs at least)
//
// Each round also runs /bin/true the same way: the harness's own cost, the
// time of starting and reaping a process, is printed beside the figures.
// Output, one line a case:
//   NAME  median ms [q1 .. q3]  ratio R [q1 .. q3]  max RSS K KB
// and the same as key=value on a line beginning with "#", for scripts.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
  std::string name;
  std::string metric;  // "" : the whole run
  std::string dir;
  std::vector<std::string> vs;  // the cases it is set against; none: the peer
  std::string prep;
  std::string sumOf[2];  // a sum of two other cases' figures, no command
  std::vector<std::string> argv;
  std::vector<double> ms;
  std::vector<double> rssKb;
  bool failed = false;
};

bool ParseCpus(const char* list, cpu_set_t& set) {
  CPU_ZERO(&set);
  for (const char* p = list; *p;) {
    char* end = nullptr;
    long a = std::strtol(p, &end, 10);
    if (end == p) return false;
    long b = a;
    if (*end == '-') {
      p = end + 1;
      b = std::strtol(p, &end, 10);
      if (end == p) return false;
    }
    for (long c = a; c <= b && c < CPU_SETSIZE; ++c) CPU_SET(size_t(c), &set);
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  return CPU_COUNT(&set) > 0;
}

// What one run gave: milliseconds (NaN when it failed) and its peak memory.
struct Run {
  double ms = -1;
  double rssKb = 0;
};

// The case's preparation, untimed; true when it succeeded.
bool Prep(const Case& c, const cpu_set_t* cpus) {
  if (c.prep.empty()) return true;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (cpus) sched_setaffinity(0, sizeof *cpus, cpus);
    if (!c.dir.empty() && chdir(c.dir.c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", "-c", c.prep.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Run RunOnce(const Case& c, const cpu_set_t* cpus) {
  if (!Prep(c, cpus)) return {};
  int out[2] = {-1, -1};
  if (!c.metric.empty() && pipe2(out, O_CLOEXEC) != 0) return {};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    if (cpus) sched_setaffinity(0, sizeof *cpus, cpus);
    if (!c.dir.empty() && chdir(c.dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(c.metric.empty() ? null : out[1], 1);
    if (c.metric.empty()) dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  std::string text;
  if (!c.metric.empty()) {
    close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buf, size_t(n));
    }
    close(out[0]);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  Run run;
  run.rssKb = double(usage.ru_maxrss);
  if (c.metric.empty()) {
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    return run;
  }
  std::string key = c.metric + "=";
  size_t at = text.find(key);
  if (at == std::string::npos) return {};
  run.ms = std::strtod(text.c_str() + at + key.size(), nullptr);
  // pty_screen reports the peak memory of what it ran as rss=.
  size_t rss = text.find("rss=");
  if (rss != std::string::npos) run.rssKb = std::strtod(text.c_str() + rss + 4, nullptr);
  return run;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  double pos = q * double(v.size() - 1);
  size_t lo = size_t(pos);
  size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

bool DropCaches() {
  sync();
  int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, "3\n", 2) == 2;
  close(fd);
  return ok;
}

int Usage() {
  std::fprintf(stderr,
               "usage: pair_run [--rounds N] [--warm N] [--peer NAME] [--cpus LIST] [--busy N] [--cold] [--unit NAME]\n"
               "                --case NAME [--metric KEY] [--in DIR] [--vs NAME]... [--prep CMD] CMD ARGS...\n"
               "                [--case ...]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9, warm = 1, busy = 0;
  bool cold = false;
  std::string peer;
  std::string unit = "ms";
  cpu_set_t cpuSet;
  const cpu_set_t* cpus = nullptr;
  const char* cpuList = nullptr;
  std::vector<Case> cases;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (!cases.empty() && a != "--case" && a != "--sum") {
      Case& c = cases.back();
      if (c.argv.empty() && a == "--metric") {
        const char* v = value();
        if (!v) return Usage();
        c.metric = v;
      } else if (c.argv.empty() && a == "--in") {
        const char* v = value();
        if (!v) return Usage();
        c.dir = v;
      } else if (c.argv.empty() && a == "--vs") {
        const char* v = value();
        if (!v) return Usage();
        c.vs.push_back(v);
      } else if (c.argv.empty() && a == "--prep") {
        const char* v = value();
        if (!v) return Usage();
        c.prep = v;
      } else {
        c.argv.push_back(a);
      }
      continue;
    }
    const char* v = a == "--cold" ? "" : value();
    if (!v) return Usage();
    if (a == "--sum") {
      const char* parts = value();
      std::string p = parts ? parts : "";
      size_t plus = p.find('+');
      if (plus == std::string::npos) return Usage();
      Case sum{v, "", "", {}, "", {p.substr(0, plus), p.substr(plus + 1)}, {}, {}, {}};
      // No command of its own: marked by a placeholder that never runs.
      sum.argv = {"(sum)"};
      cases.push_back(std::move(sum));
      // A --case after it starts afresh; nothing else belongs to a sum.
      cases.back().metric = "";
      continue;
    }
    if (a == "--case") {
      cases.push_back(Case{v, "", "", {}, "", {}, {}, {}, {}});
    } else if (a == "--rounds") {
      rounds = std::max(1, std::atoi(v));
    } else if (a == "--warm") {
      warm = std::max(0, std::atoi(v));
    } else if (a == "--peer") {
      peer = v;
    } else if (a == "--busy") {
      busy = std::max(0, std::atoi(v));
    } else if (a == "--cpus") {
      if (!ParseCpus(v, cpuSet)) return Usage();
      cpus = &cpuSet;
      cpuList = v;
    } else if (a == "--cold") {
      cold = true;
    } else if (a == "--unit") {
      unit = v;
    } else {
      return Usage();
    }
  }
  if (cases.empty()) return Usage();
  for (const Case& c : cases)
    if (c.argv.empty()) return Usage();
  size_t peerAt = 0;
  for (size_t i = 0; i < cases.size(); ++i)
    if (cases[i].name == peer) peerAt = i;
  if (cold && !DropCaches()) {
    std::printf("cold runs skipped: the host's caches cannot be dropped by this user (%s)\n", std::strerror(errno));
    return 0;
  }
  Case harness{"(harness)", "", "", {}, "", {}, {"/bin/true"}, {}, {}};
  std::vector<std::pair<size_t, size_t>> sums(cases.size(), {SIZE_MAX, SIZE_MAX});
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].sumOf[0].empty()) continue;
    for (size_t j = 0; j < cases.size(); ++j) {
      if (cases[j].name == cases[i].sumOf[0]) sums[i].first = j;
      if (cases[j].name == cases[i].sumOf[1]) sums[i].second = j;
    }
    if (sums[i].first == SIZE_MAX || sums[i].second == SIZE_MAX) return Usage();
  }
  std::vector<std::vector<size_t>> against(cases.size(), std::vector<size_t>{peerAt});
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].vs.empty()) continue;
    against[i].clear();
    for (const std::string& vs : cases[i].vs) {
      bool found = false;
      for (size_t j = 0; j < cases.size(); ++j)
        if (cases[j].name == vs) {
          against[i].push_back(j);
          found = true;
          break;
        }
      if (!found) return Usage();
    }
  }

  std::vector<pid_t> spinners;
  for (int i = 0; i < busy; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      if (cpus) sched_setaffinity(0, sizeof *cpus, cpus);
      // Spins until killed; the empty asm keeps the loop from being dropped.
      for (;;) asm volatile("" ::: "memory");
    }
    if (pid > 0) spinners.push_back(pid);
  }
  // ratios[i][k]: case i's figures over those of against[i][k], round by round.
  std::vector<std::vector<std::vector<double>>> ratios(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) ratios[i].resize(against[i].size());
  for (int round = -warm; round < rounds; ++round) {
    std::vector<Run> got(cases.size());
    // Each round begins with another case, so none always runs first.
    size_t first = size_t(round + warm) % cases.size();
    for (size_t k = 0; k < cases.size(); ++k) {
      size_t i = (first + k) % cases.size();
      if (sums[i].first != SIZE_MAX) continue;
      if (cold) DropCaches();
      got[i] = RunOnce(cases[i], cpus);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      if (sums[i].first == SIZE_MAX) continue;
      const Run& a = got[sums[i].first];
      const Run& b = got[sums[i].second];
      if (a.ms >= 0 && b.ms >= 0) got[i].ms = a.ms + b.ms;
    }
    Run h = RunOnce(harness, cpus);
    if (round < 0) continue;
    if (h.ms >= 0) harness.ms.push_back(h.ms);
    for (size_t i = 0; i < cases.size(); ++i) {
      if (got[i].ms < 0) {
        cases[i].failed = true;
        continue;
      }
      cases[i].ms.push_back(got[i].ms);
      cases[i].rssKb.push_back(got[i].rssKb);
      for (size_t k = 0; k < against[i].size(); ++k)
        if (got[against[i][k]].ms > 0) ratios[i][k].push_back(got[i].ms / got[against[i][k]].ms);
    }
  }
  for (pid_t pid : spinners) kill(pid, SIGKILL);
  for (pid_t pid : spinners) waitpid(pid, nullptr, 0);

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%d rounds (%d warm-up) in turns; load %.1f %.1f %.1f on %ld cores%s%s%s%s\n", rounds, warm, load[0],
              load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN), cpuList ? ", on CPUs " : "", cpuList ? cpuList : "",
              busy ? (", " + std::to_string(busy) + " busy processes").c_str() : "",
              cold ? ", caches dropped before each run" : "");
  std::printf("harness: starting and reaping a process costs %.2f ms [%.2f .. %.2f]\n", Quantile(harness.ms, 0.5),
              Quantile(harness.ms, 0.25), Quantile(harness.ms, 0.75));
  int status = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    if (c.ms.empty()) {
      std::printf("%-28s failed in every round\n", c.name.c_str());
      status = 1;
      continue;
    }
    double m = Quantile(c.ms, 0.5), q1 = Quantile(c.ms, 0.25), q3 = Quantile(c.ms, 0.75);
    double rss = Quantile(c.rssKb, 0.5);
    std::printf("%-28s %9.2f %s [%.2f .. %.2f]", c.name.c_str(), m, c.metric.empty() ? "ms" : unit.c_str(), q1, q3);
    for (size_t k = 0; k < against[i].size(); ++k) {
      if (i == against[i][k]) continue;
      const std::vector<double>& r = ratios[i][k];
      if (r.empty()) {
        std::printf("  (no ratio to %s)", cases[against[i][k]].name.c_str());
        continue;
      }
      std::printf("  %5.2fx %s [%.2f .. %.2f]", Quantile(r, 0.5), cases[against[i][k]].name.c_str(), Quantile(r, 0.25),
                  Quantile(r, 0.75));
    }
    if (rss > 0) std::printf("  max RSS %.0f KB", rss);
    if (c.failed) std::printf("  (failed in some rounds)");
    std::printf("\n");
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    if (c.ms.empty()) continue;
    const std::vector<double>& r = ratios[i][0];
    std::printf(
        "# case=%s ms=%.3f q1=%.3f q3=%.3f ratio=%.3f rq1=%.3f rq3=%.3f rss_kb=%.0f peer=%s harness_ms=%.3f unit=%s",
        c.name.c_str(), Quantile(c.ms, 0.5), Quantile(c.ms, 0.25), Quantile(c.ms, 0.75), Quantile(r, 0.5),
        Quantile(r, 0.25), Quantile(r, 0.75), Quantile(c.rssKb, 0.5), cases[against[i][0]].name.c_str(),
        Quantile(harness.ms, 0.5), c.metric.empty() ? "ms" : unit.c_str());
    // A second and further --vs: vs=NAME:ratio:q1:q3 each.
    for (size_t k = 1; k < against[i].size(); ++k)
      std::printf(" vs=%s:%.3f:%.3f:%.3f", cases[against[i][k]].name.c_str(), Quantile(ratios[i][k], 0.5),
                  Quantile(ratios[i][k], 0.25), Quantile(ratios[i][k], 0.75));
    std::printf("\n");
  }
  return status;
}
