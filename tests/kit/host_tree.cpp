/*
 * Turns the host folders behind the drives into one flat map, compares two such maps entry by
 * entry, and asks the PC about the same paths. Walk gathers what the host says, and TakeTree then
 * adds the 8.3 names through the PC's own services. Differences are reported as test failures,
 * while temporary files are handed back as paths for the caller to judge. Each function that calls
 * the PC's services directly saves the pending DOS error first and puts it back last, so that
 * looking leaves it as it was.
 */
#include "tests/kit/host_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"

namespace testkit {

namespace {

// A file that cannot be opened gives an empty string and no failure.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Goes depth first, with `rel` empty at the drive's root. A folder that cannot be opened adds
// nothing below it, but its own entry has already been stored by the caller's loop.
void Walk(const Root& root, const std::string& rel, HostTree& out) {
  const std::string dir = rel.empty() ? root.hostDir : root.hostDir + "/" + rel;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  // The names are collected and the directory closed before going deeper, so only one directory
  // stream is open at a time, however deep the tree is.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  for (const std::string& n : names) {
    const std::string path = dir + "/" + n;
    const std::string key = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    // lstat describes a link itself, so links are never walked into and cannot lead round in a
    // circle. An entry that cannot be examined is left out.
    if (lstat(path.c_str(), &st) != 0) continue;
    HostEntryState e;
    // Keeps the permission bits with setuid, setgid and sticky; the file type bits go into `type`
    // instead.
    e.mode = st.st_mode & 07777;
    if (S_ISREG(st.st_mode)) {
      e.type = 'f';
      e.data = ReadAll(path);
      // Seconds and nanoseconds in one number: 5 s and 7 ns give 5000000007. Only files get a
      // time, because a directory's changes whenever an entry is made or removed in it.
      e.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    } else if (S_ISDIR(st.st_mode)) {
      e.type = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      e.type = 'l';
      char target[4096];
      ssize_t n2 = readlink(path.c_str(), target, sizeof target);
      // readlink writes no ending zero, so the length has to come from its result.
      if (n2 > 0) e.data.assign(target, size_t(n2));
    } else {
      e.type = 'o';
    }
    char attr[256];
    ssize_t got = lgetxattr(path.c_str(), "user.DOSATTRIB", attr, sizeof attr);
    // Any failure reads as "-", while an attribute that is stored but empty gives "", so the two
    // stay apart.
    e.dosAttrib = got >= 0 ? std::string(attr, size_t(got)) : "-";
    out[std::string(1, root.drive) + ":" + key] = e;
    if (e.type == 'd') Walk(root, key, out);
  }
}

// "C:OUT/A.TXT" as the PC names it: "C:\OUT\A.TXT".
std::string DosPathOf(const std::string& key) {
  // "C:OUT/A.TXT" first becomes "C:\OUT/A.TXT"; the replacement then starts at index 3, just
  // behind the root's backslash. The key must have at least its two drive characters.
  std::string p = key.substr(0, 2) + "\\" + key.substr(2);
  std::replace(p.begin() + 3, p.end(), '/', '\\');
  return p;
}

}  // namespace

HostTree TakeTree(const std::vector<Root>& roots) {
  HostTree tree;
  for (const Root& r : roots) Walk(r, "", tree);
  const uint16_t pending = pc::PeekDosError();
  for (auto& [key, e] : tree) {
    // A host name with a backslash has no DOS path.
    if (key.find('\\') != std::string::npos) continue;
    std::string shortForm;
    // When the PC gives no short form, shortName stays empty, which ExpectPcSeesHost reports for
    // an entry that exists.
    if (pc::LongNameForm(DosPathOf(key), pc::NameForm::Short, shortForm) == pc::kDosOk) e.shortName = shortForm;
  }
  pc::SetDosError(pending);
  return tree;
}

bool IsTempName(const std::string& n) {
  // Twelve characters are 3 for "~kv", 5 digits and 4 for ".$$$". "~kv0a1f3.$$$" passes;
  // "~kv0A1F3.$$$" does not, since only lower case digits count.
  if (n.size() != 12 || n.rfind("~kv", 0) != 0 || n.substr(8) != ".$$$") return false;
  return std::all_of(n.begin() + 3, n.begin() + 8,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string LastPart(const std::string& path) {
  size_t slash = path.rfind('/');
  // Without a slash the entry is in the drive's root and only "C:" is cut off: "C:TWO.TXT" gives
  // "TWO.TXT", and "C:OUT/A.TXT" gives "A.TXT".
  return slash == std::string::npos ? path.substr(2) : path.substr(slash + 1);
}

// The first pass finds what is gone or altered, the second what is new. Keys compare by exact
// case, so "C:a.txt" renamed to "C:A.TXT" is reported both as gone and as new. An empty
// `mayChange` allows no change at all.
std::vector<std::string> ExpectOnlyChanged(const HostTree& before, const HostTree& after,
                                           const std::function<bool(const std::string&)>& mayChange) {
  std::vector<std::string> temps;
  for (const auto& [path, was] : before) {
    if (mayChange && mayChange(path)) continue;
    auto it = after.find(path);
    if (it == after.end()) {
      ADD_FAILURE() << path << " is gone";
      continue;
    }
    const HostEntryState& now = it->second;
    EXPECT_EQ(now.type, was.type) << path;
    // Compared inside EXPECT_TRUE so that a failure does not print the whole contents.
    EXPECT_TRUE(now.data == was.data) << path << ": its bytes changed";
    EXPECT_EQ(now.mode, was.mode) << path << ": its mode changed";
    if (was.type == 'f') {
      EXPECT_EQ(now.mtimeNs, was.mtimeNs) << path << ": its time changed";
    }
    EXPECT_EQ(now.dosAttrib, was.dosAttrib) << path << ": its DOS attributes changed";
  }
  for (const auto& [path, now] : after) {
    if (before.count(path) || (mayChange && mayChange(path))) continue;
    // Only a regular file passes as a temporary one; a directory or link with such a name is
    // reported as new.
    if (IsTempName(LastPart(path)) && now.type == 'f') {
      temps.push_back(path);
      continue;
    }
    ADD_FAILURE() << path << " is new";
  }
  return temps;
}

std::vector<std::string> SweepTemps(const std::vector<Root>& roots) {
  const HostTree now = TakeTree(roots);
  std::set<std::string> dirs;
  for (const auto& [path, e] : now) {
    if (!IsTempName(LastPart(path))) continue;
    const size_t slash = path.rfind('/');
    // "C:~kv0a1f3.$$$" gives "C:\" and "C:OUT/~kv0a1f3.$$$" gives "C:\OUT". The set holds each
    // folder once, however many temporary files it has.
    dirs.insert(slash == std::string::npos ? path.substr(0, 2) + "\\" : DosPathOf(path.substr(0, slash)));
  }
  const uint16_t pending = pc::PeekDosError();
  for (const std::string& dir : dirs) EXPECT_EQ(pc::SweepTempFiles(dir), 0) << dir;
  pc::SetDosError(pending);
  std::vector<std::string> left;
  // The host is read again, so the answer rests on what is really there and not on the sweep's
  // return value.
  for (const auto& [path, e] : TakeTree(roots))
    if (IsTempName(LastPart(path))) left.push_back(path);
  return left;
}

// Checks the union of both trees' paths against a tree taken now, so names that came and names
// that went are both asked for.
void ExpectPcSeesHost(const HostTree& before, const HostTree& after, const std::vector<Root>& roots) {
  const uint16_t pending = pc::PeekDosError();
  const HostTree now = TakeTree(roots);
  std::set<std::string> shownNow;
  // A gone entry's 8.3 name may meanwhile belong to another entry. Such a name is rightly found,
  // so the check further down leaves it out.
  for (const auto& [path, e] : now) shownNow.insert(e.shortName);
  std::set<std::string> paths;
  for (const auto& [path, e] : before) paths.insert(path);
  for (const auto& [path, e] : after) paths.insert(path);
  for (const std::string& path : paths) {
    if (path.find('\\') != std::string::npos) continue;
    uint8_t attr = 0;
    auto it = now.find(path);
    const uint16_t byLong = pc::LongGetFileAttr(DosPathOf(path), attr);
    if (it != now.end()) {
      EXPECT_EQ(byLong, 0) << path << ": the PC does not find it by its host name";
      EXPECT_FALSE(it->second.shortName.empty()) << path << ": no 8.3 name";
      if (!it->second.shortName.empty()) {
        EXPECT_EQ(pc::GetFileAttr(it->second.shortName, attr), 0)
            << path << ": the PC does not find it as " << it->second.shortName;
      }
      continue;
    }
    EXPECT_NE(byLong, 0) << path << ": gone, and the PC still finds it by its host name";
    // The path came from one of the two trees, so when `before` lacks it, `after.at` must have it.
    const HostEntryState& was = before.count(path) ? before.at(path) : after.at(path);
    if (!was.shortName.empty() && !shownNow.count(was.shortName)) {
      EXPECT_NE(pc::GetFileAttr(was.shortName, attr), 0)
          << path << ": gone, and the PC still finds it as " << was.shortName;
    }
  }
  pc::SetDosError(pending);
}

// Counts by opening NUL until the PC refuses, then closes every handle it got. The limit of 64
// ends the loop even if no refusal comes.
int FreeHandles() {
  const uint16_t pending = pc::PeekDosError();
  std::vector<uint16_t> open;
  uint16_t h = 0;
  while (open.size() < 64 && pc::OpenFile("NUL", pc::kOpenRead, h) == pc::kDosOk) open.push_back(h);
  for (uint16_t o : open) pc::CloseFile(o);
  pc::SetDosError(pending);
  return int(open.size());
}

}  // namespace testkit
