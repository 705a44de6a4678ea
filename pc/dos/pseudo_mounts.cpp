/*
 * Finds which names in a host directory are mount points of kernel file systems such as proc or
 * sysfs. The mount table is parsed into lists of names keyed by parent directory. The first lookup
 * reads it under a lock and later ones reuse it, so mounts made afterwards are not seen.
 */
#include "pc/internal/dos/pseudo_mounts.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace pc::dos {
namespace {

// clang-format off
constexpr std::string_view kPseudoTypes[] = {
  "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs", "tracefs", "securityfs",
  "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc",
  "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs", "nfsd", "devfs",
};
// clang-format on

bool IsPseudoType(std::string_view type) {
  for (auto t : kPseudoTypes)
    if (t == type) return true;
  return false;
}

// "\040" and its kin, as the kernel writes blanks and backslashes.
std::string Unescape(std::string_view field) {
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // "\040" gives 0*64 + 4*8 + 0 = 32, a blank. A backslash without three octal digits after it
    // is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

struct Table {
  // Guards both loaded and mounts.
  std::mutex lock;
  bool loaded = false;
  PseudoMounts mounts;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

PseudoMounts ParsePseudoMounts(std::string_view mountinfo) {
  PseudoMounts mounts;
  size_t start = 0;
  while (start < mountinfo.size()) {
    size_t end = mountinfo.find('\n', start);
    if (end == std::string_view::npos) end = mountinfo.size();
    std::string_view line = mountinfo.substr(start, end - start);
    start = end + 1;
    // id parent major:minor root mountpoint options [optional...] - type source super
    std::vector<std::string_view> fields;
    for (size_t at = 0; at < line.size();) {
      size_t blank = line.find(' ', at);
      if (blank == std::string_view::npos) blank = line.size();
      if (blank > at) fields.push_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    size_t dash = 0;
    // Fields 0 to 5 are fixed and any number of optional ones follow, so the type is found only by
    // the dash. Zero can then mean that there is none.
    for (size_t i = 6; i < fields.size(); ++i)
      if (fields[i] == "-") {
        dash = i;
        break;
      }
    if (fields.size() < 5 || dash == 0 || dash + 1 >= fields.size() || !IsPseudoType(fields[dash + 1])) continue;
    std::string point = Unescape(fields[4]);
    size_t slash = point.rfind('/');
    // The root mount "/" has no parent to be listed in.
    if (point.size() < 2 || point.front() != '/' || slash == std::string::npos || slash + 1 == point.size()) continue;
    // "/proc" is filed as "proc" under "/", and "/sys/kernel/debug" as "debug" under
    // "/sys/kernel".
    std::string parent = slash == 0 ? "/" : point.substr(0, slash);
    auto& names = mounts[parent];
    std::string name = point.substr(slash + 1);
    bool known = false;
    // One point can be mounted over several times, but its name is listed once.
    for (const auto& n : names) known |= n == name;
    if (!known) names.push_back(std::move(name));
  }
  return mounts;
}

// The directory must be spelled as in the table, without a final slash except for "/". The result
// points into the table and outlives the lock, so it must not be used after
// SetPseudoMountsForTest.
const std::vector<std::string>* PseudoMountsIn(std::string_view hostDir) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (!table.loaded) {
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    table.mounts = ParsePseudoMounts(text.str());
    // Set even when the file could not be read: the table then stays empty and is not tried again.
    table.loaded = true;
  }
  if (table.mounts.empty()) return nullptr;
  auto it = table.mounts.find(std::string(hostDir));
  return it == table.mounts.end() ? nullptr : &it->second;
}

void SetPseudoMountsForTest(std::string_view mountinfo) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  table.mounts = ParsePseudoMounts(mountinfo);
  // Keeps the next lookup from replacing the given table with the host's.
  table.loaded = true;
}

}  // namespace pc::dos
