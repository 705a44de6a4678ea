// The archivers' packing (a new archive, an archive updated) and unpacking
// (into an empty folder, over old files) run once per host call they make,
// failed there and ended there (tests/kit/every_call.h): an archive is the
// old one or the new one whole, an unpacked file is absent, the old file
// or the member whole, under its own spelling; the sources stay; a run
// that did not do all of it ends with an error code and says why in the
// words of the cause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <zip.h>

#include "pc/console/headless.h"
#include "programs/archivers/lzh_read.h"
#include "programs/archivers/programs.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace pc::archivers {
namespace {

using testkit::Trial;

const std::map<std::string, std::string> kMembers = {
    {"A.TXT", "the first member\r\n" + std::string(3000, 'a')},
    {"B.TXT", "the second member\r\n"},
    {"C.TXT", "the third one, added later\r\n" + std::string(500, 'c')},
};

void Stamp(const std::string& host, long seconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  utimensat(AT_FDCWD, host.c_str(), times, 0);
}

// What an archive holds, member by member ("NAME stamp attr: bytes"); an
// archive that cannot be read whole holds "damaged". Two writings of one
// set of members may differ in bytes (a member stored rather than packed)
// and hold the same.
std::string Held(const testkit::TestPc& pc, const std::string& rel) {
  std::map<std::string, std::string> members;
  if (rel.ends_with(".zip")) {
    int err = 0;
    zip_t* za = zip_open(pc.HostPath('C', rel).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) return "damaged";
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
      zip_stat_t st;
      zip_file_t* file = zip_fopen_index(za, zip_uint64_t(i), 0);
      if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !file) return zip_discard(za), "damaged";
      std::string data(st.size, '\0');
      const bool whole = zip_fread(file, data.data(), st.size) == zip_int64_t(st.size);
      zip_fclose(file);
      if (!whole) return zip_discard(za), "damaged";
      members[st.name] = std::to_string(st.mtime) + ": " + data;
    }
    zip_discard(za);
  } else {
    LzhArchive archive;
    std::string error;
    std::string dos = "C:\\" + rel;
    if (!archive.Open(dos, error)) return "damaged";
    LzhMember m;
    while (archive.Next(m)) {
      std::string data;
      if (!archive
               .Decode([&](const uint8_t* p, size_t n) {
                 data.append(reinterpret_cast<const char*>(p), n);
                 return true;
               })
               .empty())
        return "damaged";
      members[m.name] = std::to_string(m.stamp) + " " + std::to_string(m.attr) + ": " + data;
    }
    if (archive.EndsDamaged()) return "damaged";
  }
  std::string all;
  for (const auto& [name, data] : members) all += name + " " + data + "\n";
  return all;
}

std::optional<std::string> Contents(const testkit::TestPc& pc, const std::string& rel) {
  struct stat st;
  if (lstat(pc.HostPath('C', rel).c_str(), &st) != 0) return std::nullopt;
  return pc.ReadHostFile('C', rel);
}

// C:\SRC holds the members' files; what a case needs besides is set by
// its own set-up, archives made by the archivers themselves beforehand.
struct ArcFixture {
  static std::function<void(ArcFixture&)>& Setup() {
    static std::function<void(ArcFixture&)> setup;
    return setup;
  }
  testkit::TestPc pc;
  int code = -1;
  size_t mark = 0;
  ArcFixture() {
    pc.MakeHostDir('C', "SRC");
    long t = 700000000;
    for (const auto& [name, data] : kMembers) {
      pc.WriteHostFile('C', "SRC/" + name, data);
      Stamp(pc.HostPath('C', "SRC/" + name), t += 3600);
    }
    pc.WriteHostFile('C', "NOTES.TXT", "the user's own");
    if (Setup()) Setup()(*this);
    mark = pc::headless::HostOutput().size();
  }
  std::string Printed() const { return pc::headless::HostOutput().substr(mark); }
};

template <class F>
struct Scoped {
  explicit Scoped(F setup) { ArcFixture::Setup() = std::move(setup); }
  ~Scoped() { ArcFixture::Setup() = {}; }
};

// What a failed run must have said: the words of the cause, in any case.
bool Told(const Trial& t, const std::string& printed) {
  std::string upper = printed;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return t.Tells(upper);
}

struct PackCase {
  const char* name;
  std::vector<std::string> args;
  std::string archive;  // host name below C:
  bool update;          // an older archive of A and B stands there
  std::function<int(const std::vector<std::string>&)> run;
  std::vector<std::string> older;  // the command line that made the older one
};

void RunPack(const PackCase& c) {
  // The archive the plain run makes is the new one; the one made first is
  // the old one.
  std::string old, made;
  Scoped setup([&](ArcFixture& f) {
    if (!c.update) return;
    ASSERT_EQ(c.run(c.older), 0);
    if (old.empty()) old = Held(f.pc, c.archive);
  });
  {
    ArcFixture f;
    ASSERT_EQ(c.run(c.args), 0);
    made = Held(f.pc, c.archive);
    ASSERT_NE(made, "damaged");
  }
  testkit::RunAtEveryCall<ArcFixture>({
      .name = c.name,
      .roots =
          [](ArcFixture& f) {
            return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
          },
      .mayChange = [&](const std::string& path) { return path == "C:" + c.archive; },
      .op = [&](ArcFixture& f) { f.code = c.run(c.args); },
      .check =
          [&](ArcFixture& f, const Trial& t) {
            const bool there = bool(Contents(f.pc, c.archive));
            const std::string now = there ? Held(f.pc, c.archive) : "";
            if (c.update) {
              ASSERT_TRUE(there) << "the old archive is gone";
              EXPECT_TRUE(now == old || now == made)
                  << "the archive is neither the old one nor the new one: " << now.substr(0, 200);
            } else if (there) {
              EXPECT_EQ(now, made) << "a part of the new archive under its name";
            }
            if (t.killed) return;
            if (there && now == made) {
              EXPECT_EQ(f.code, 0) << f.Printed();
            } else {
              EXPECT_TRUE(t.Failed());
              EXPECT_NE(f.code, 0) << f.Printed();
              EXPECT_TRUE(Told(t, f.Printed())) << "not told " << t.Words() << ":\n" << f.Printed();
            }
          },
  });
}

TEST(EveryCall, Packing) {
  const PackCase cases[] = {
      {"PKZIP: a new archive", {"-a", "C:\\NEW.ZIP", "C:\\SRC\\*.*"}, "new.zip", false, RunPkzip, {}},
      {"PKZIP: an archive updated",
       {"-a", "C:\\ARC.ZIP", "C:\\SRC\\C.TXT"},
       "arc.zip",
       true,
       RunPkzip,
       {"-a", "C:\\ARC.ZIP", "C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT"}},
      {"LHARC: a new archive", {"a", "C:\\NEW.LZH", "C:\\SRC\\*.*"}, "new.lzh", false, RunLharc, {}},
      {"LHARC: an archive updated",
       {"a", "C:\\ARC.LZH", "C:\\SRC\\C.TXT"},
       "arc.lzh",
       true,
       RunLharc,
       {"a", "C:\\ARC.LZH", "C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT"}},
  };
  for (const PackCase& c : cases) RunPack(c);
}

struct UnpackCase {
  const char* name;
  std::vector<std::string> pack;    // the archive of the three members, made first
  std::vector<std::string> unpack;  // into C:\OUT
  std::function<int(const std::vector<std::string>&)> packer, unpacker;
  bool over;  // C:\OUT holds an older A.TXT first
};

void RunUnpack(const UnpackCase& c) {
  Scoped setup([&](ArcFixture& f) {
    ASSERT_EQ(c.packer(c.pack), 0);
    f.pc.MakeHostDir('C', "OUT");
    if (c.over) f.pc.WriteHostFile('C', "OUT/A.TXT", "an older A");
  });
  // The members were packed under their host names and come out under
  // them, as spelt there (A.TXT), however the 8.3 services would spell them.
  testkit::RunAtEveryCall<ArcFixture>({
      .name = c.name,
      .roots =
          [](ArcFixture& f) {
            return std::vector<testkit::Root>{{'C', f.pc.HostDir('C')}};
          },
      .mayChange =
          [&](const std::string& path) {
            for (const auto& [member, data] : kMembers)
              if (path == "C:OUT/" + member) return true;
            return false;
          },
      .op = [&](ArcFixture& f) { f.code = c.unpacker(c.unpack); },
      .check =
          [&](ArcFixture& f, const Trial& t) {
            bool all = true;
            for (const auto& [member, data] : kMembers) {
              const auto now = Contents(f.pc, "OUT/" + member);
              if (c.over && member == "A.TXT") {
                ASSERT_TRUE(now) << "the old A.TXT is gone";
                EXPECT_TRUE(*now == data || *now == "an older A") << member;
              } else if (now) {
                EXPECT_EQ(*now, data) << member << ": a part of the member under its name";
              }
              all = all && now && *now == data;
            }
            if (t.killed) return;
            if (all) {
              EXPECT_EQ(f.code, 0) << f.Printed();
            } else {
              EXPECT_TRUE(t.Failed());
              EXPECT_NE(f.code, 0) << f.Printed();
              EXPECT_TRUE(Told(t, f.Printed())) << "not told " << t.Words() << ":\n" << f.Printed();
            }
          },
  });
}

TEST(EveryCall, Unpacking) {
  const std::vector<std::string> zip = {"-a", "C:\\ARC.ZIP", "C:\\SRC\\*.*"};
  const std::vector<std::string> lzh = {"a", "C:\\ARC.LZH", "C:\\SRC\\*.*"};
  const UnpackCase cases[] = {
      {"PKUNZIP: into an empty folder", zip, {"C:\\ARC.ZIP", "C:\\OUT\\"}, RunPkzip, RunPkunzip, false},
      {"PKUNZIP -o: over an old file", zip, {"-o", "C:\\ARC.ZIP", "C:\\OUT\\"}, RunPkzip, RunPkunzip, true},
      {"LHARC x: into an empty folder", lzh, {"x", "C:\\ARC.LZH", "C:\\OUT\\"}, RunLharc, RunLharc, false},
      {"LHARC x /o: over an old file", lzh, {"x", "/o", "C:\\ARC.LZH", "C:\\OUT\\"}, RunLharc, RunLharc, true},
  };
  for (const UnpackCase& c : cases) RunUnpack(c);
}

}  // namespace
}  // namespace pc::archivers

namespace pc::archivers {
namespace {

// A file that takes an old one's place has its data on the disk first: a
// sync comes between every replacing switch and the one before it (an
// archive updated; a member unpacked over an old file, the second of three).
TEST(ReplacingWrites, SyncBeforeTheyTakeTheOldFilesPlace) {
  using pc::hostcall::Kind;
  struct Case {
    const char* what;
    std::vector<std::string> before, args;
    std::function<int(const std::vector<std::string>&)> run;
    unsigned replacing;  // which rename puts a file over an old one
  };
  const Case cases[] = {
      {"PKZIP -a over an archive",
       {"-a", "C:\\ARC.ZIP", "C:\\SRC\\A.TXT"},
       {"-a", "C:\\ARC.ZIP", "C:\\SRC\\B.TXT"},
       RunPkzip,
       1},
      {"LHARC a over an archive",
       {"a", "C:\\ARC.LZH", "C:\\SRC\\A.TXT"},
       {"a", "C:\\ARC.LZH", "C:\\SRC\\B.TXT"},
       RunLharc,
       1},
      {"PKUNZIP -o over A.TXT",
       {"-a", "C:\\ARC.ZIP", "C:\\SRC\\*.*"},
       {"-o", "C:\\ARC.ZIP", "C:\\OUT\\"},
       RunPkunzip,
       2},
      {"LHARC x /o over A.TXT",
       {"a", "C:\\ARC.LZH", "C:\\SRC\\*.*"},
       {"x", "/o", "C:\\ARC.LZH", "C:\\OUT\\"},
       RunLharc,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArcFixture f;
    ASSERT_EQ((c.before[0] == "-a" ? RunPkzip : RunLharc)(c.before), 0);
    f.pc.MakeHostDir('C', "OUT");
    f.pc.WriteHostFile('C', "OUT/A.TXT", "an older A");
    std::vector<unsigned> syncsAt(4, 0);
    pc::hostcall::Reset();
    for (unsigned n = 1; n <= 3; ++n)
      pc::hostcall::RunAt(Kind::Rename, n, [&syncsAt, n] { syncsAt[n] = pc::hostcall::Calls(Kind::Sync); });
    EXPECT_EQ(c.run(c.args), 0) << f.Printed();
    pc::hostcall::Reset();
    EXPECT_GT(syncsAt[c.replacing], c.replacing > 1 ? syncsAt[c.replacing - 1] : 0u)
        << "the switch over the old file came before its data was on the disk";
  }
}

}  // namespace
}  // namespace pc::archivers
