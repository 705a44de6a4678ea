/*
 * Checks how the overlay manager finds, verifies, loads and lets go of KVN.OVR. The tests put a
 * file on drive C, register the digest the program expects, call OvrInit and look at its result
 * and at OverlayEntries, then call OvrDone. The digest has to be set before OvrInit; it outlasts a
 * boot and is inherited across fork, and some tests rely on that. Code that could crash, or that
 * changes the process's namespaces, runs in a forked child which reports through its exit status.
 */
#include "pc/overlay/overlay.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/ems/ems.h"
#include "tests/kit/test_pc.h"

namespace fs = std::filesystem;

namespace {

std::string TestOverlay(const char* name) { return std::string(OVERLAY_TESTDATA_DIR) + "/" + name + ".so"; }

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up later
// as a digest that does not match.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file is truncated and refilled, not replaced, so an existing one keeps its inode. The
// temporary stream closes at the end of the statement, so the bytes are written out before the
// caller goes on.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

pc::Sha256Digest DigestOf(const std::string& bytes) { return pc::Sha256Of(bytes.data(), bytes.size()); }

// The program takes this file for its own overlay.
void Expect(const std::string& path) { pc::SetOverlayDigest(DigestOf(Bytes(path))); }

// Has to match the Entries struct in testdata/test_overlay.cpp: the table's untyped pointer is
// cast to this one, and the compiler cannot check that the two agree.
struct Entries {
  int (*answer)();
};

TEST(Overlay, FoundInTheCurrentDirectoryTheProgramsDirectoryOrAlongPath) {
  // C:\ holds the program (TEST.EXE of the test PC); C:\WORK is current.
  testkit::TestPc probe;
  std::string c = probe.HostDir('C');
  probe.MakeHostDir('C', "work");
  probe.MakeHostDir('C', "ovl");
  // The probe was needed for its host directory; each case below boots a PC with options of its
  // own on that directory.
  pc::Shutdown();
  Expect(TestOverlay("test_overlay_good"));
  struct Case {
    const char* where;
    int result;
  };
  // The empty string stands for the root of C:, where the program is. The folder "elsewhere" is
  // not current, not the program's and not on PATH, so a file there gives -2.
  const Case cases[] = {{"work", 0}, {"", 0}, {"ovl", 0}, {"elsewhere", -2}};
  for (const auto& k : cases) {
    // A copy left by an earlier case could be found first and hide the place under test.
    fs::remove(c + "/work/kvn.ovr");
    fs::remove(c + "/kvn.ovr");
    fs::remove(c + "/ovl/kvn.ovr");
    fs::create_directories(c + "/elsewhere");
    // The name on disk is lower case while OvrInit is asked for KVN.OVR, so the search has to
    // match across case as well.
    fs::copy_file(TestOverlay("test_overlay_good"), c + "/" + k.where + (*k.where ? "/" : "") + "kvn.ovr",
                  fs::copy_options::overwrite_existing);
    pc::BootOptions options;
    options.machine.drives = {{.letter = 'C', .hostDir = c}};
    options.console = pc::MakeHeadlessConsole();
    options.programPath = c + "/TEST.EXE";
    options.hostCwd = c + "/work";
    // The first PATH folder is not created here, so the search has to go on past it to reach ovl.
    options.hostEnvironment = {"PATH=" + c + "/nothing:" + c + "/ovl"};
    std::string error;
    ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
    EXPECT_EQ(pc::OvrInit("KVN.OVR"), k.result) << "in " << k.where;
    if (k.result == 0) {
      ASSERT_NE(pc::OverlayEntries(), nullptr);
      auto* entries = static_cast<const Entries*>(pc::OverlayEntries()->entries);
      EXPECT_EQ(entries->answer(), 42) << "the overlay's code runs";
      // For the root case the expected path has a double slash, which canonical() folds away
      // before the comparison.
      EXPECT_EQ(fs::canonical(pc::OverlayHostPath()), fs::canonical(c + "/" + k.where + "/kvn.ovr"));
    } else {
      EXPECT_EQ(pc::OverlayEntries(), nullptr);
    }
    pc::OvrDone();
    pc::Shutdown();
  }
  fs::remove_all(c);
}

TEST(Overlay, AFileOfAnotherBuildOrNoOverlayAtAllIsRefused) {
  testkit::TestPc pc;
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"another build", TestOverlay("test_overlay_other_build")},
      {"no entry table", TestOverlay("test_overlay_no_table")},
      {"not a shared object", ""},
  };
  for (const auto& c : cases) {
    // An empty source means there is no built file to copy, so plain text takes its place.
    if (c.source.empty()) pc.WriteHostFile('C', "KVN.OVR", "just text");
    else fs::copy_file(c.source, pc.HostPath('C', "KVN.OVR"), fs::copy_options::overwrite_existing);
    // Even the very bytes the program expects are refused for these.
    Expect(pc.HostPath('C', "KVN.OVR"));
    EXPECT_EQ(pc::OvrInit("KVN.OVR"), pc::kOvrError) << c.what;
    EXPECT_EQ(pc::OverlayEntries(), nullptr) << c.what;
  }
  EXPECT_EQ(pc::OvrInitEms(), pc::kOvrError) << "no overlay open";
}

TEST(Overlay, ExpandedMemoryIsAcceptedAndTellsWhatIsThere) {
  // The file size rounded up to whole 16 KB pages: 20000 bytes give 36383 / 16384 = 2 pages.
  unsigned needed = unsigned((fs::file_size(TestOverlay("test_overlay_good")) + 16383) / 16384);
  struct Case {
    unsigned pages;
    int result;
  };
  for (Case k : {Case{needed, pc::kOvrOk}, Case{0, pc::kOvrNoEmsDriver}, Case{needed - 1, pc::kOvrNoEmsMemory}}) {
    // With an overlay that fits in one page, "one page too few" is zero pages, which is the
    // missing driver's case and not the full memory's.
    if (k.pages == 0 && k.result == pc::kOvrNoEmsMemory) continue;
    testkit::TestPc pc({.emsPages = k.pages});
    Expect(TestOverlay("test_overlay_good"));
    fs::copy_file(TestOverlay("test_overlay_good"), pc.HostPath('C', "KVN.OVR"));
    ASSERT_EQ(pc::OvrInit("KVN.OVR"), pc::kOvrOk);
    EXPECT_EQ(pc::OvrInitEms(), k.result) << k.pages << " pages";
    EXPECT_NE(pc::OverlayEntries(), nullptr) << "the overlay stays usable";
    pc::OvrDone();
  }
}

TEST(Overlay, RunsNoFileButTheOneWhoseDigestTheProgramCarries) {
  const std::string marker = TestOverlay("test_overlay_marker");
  const std::string good = Bytes(TestOverlay("test_overlay_good"));
  struct Case {
    const char* what;
    std::string file;      // the bytes of KVN.OVR
    std::string expected;  // the bytes the program was built with
    int result;
  };
  // The cut and the lengthened file both begin like the good one, so the digest has to cover the
  // whole file and its exact length.
  const Case cases[] = {
      {"the program's own file", Bytes(marker), Bytes(marker), pc::kOvrOk},
      {"a foreign file", Bytes(marker), good, pc::kOvrError},
      {"the file cut short", good.substr(0, good.size() / 2), good, pc::kOvrError},
      {"the file with a byte more", good + '\0', good, pc::kOvrError},
      {"an empty file", "", good, pc::kOvrError},
  };
  for (const auto& c : cases) {
    testkit::TestPc pc;
    const std::string made = pc.HostPath('C', "ran");
    // Set before OvrInit, because the marker overlay reads the variable in a constructor that runs
    // during loading.
    setenv("KVN_TEST_OVERLAY_MARKER", made.c_str(), 1);
    Write(pc.HostPath('C', "KVN.OVR"), c.file);
    pc::SetOverlayDigest(DigestOf(c.expected));
    EXPECT_EQ(pc::OvrInit("KVN.OVR"), c.result) << c.what;
    EXPECT_EQ(pc::OverlayEntries() != nullptr, c.result == pc::kOvrOk) << c.what;
    // The marker overlay's code runs as it is loaded: only when it is the
    // program's own may that happen.
    EXPECT_EQ(fs::exists(made), c.file == c.expected && c.file == Bytes(marker)) << c.what;
    pc::OvrDone();
    unsetenv("KVN_TEST_OVERLAY_MARKER");
  }
}

TEST(Overlay, WhatHappensToTheFileOnDiskNeverReachesTheLoadedCode) {
  const std::string good = Bytes(TestOverlay("test_overlay_good"));
  const std::string other = Bytes(TestOverlay("test_overlay_other_build"));
  // The changes are lambdas without captures, which convert to plain function pointers; those that
  // need no new bytes ignore the second parameter.
  struct Case {
    const char* what;
    void (*change)(const std::string& path, const std::string& other);
  };
  const Case cases[] = {
      {"cut to nothing", [](const std::string& path, const std::string&) { fs::resize_file(path, 0); }},
      {"cut to a page", [](const std::string& path, const std::string&) { fs::resize_file(path, 4096); }},
      {"written over in place", [](const std::string& path, const std::string& bytes) { Write(path, bytes); }},
      {"removed", [](const std::string& path, const std::string&) { fs::remove(path); }},
  };
  for (const auto& c : cases) {
    testkit::TestPc pc;
    const std::string path = pc.HostPath('C', "KVN.OVR");
    Write(path, good);
    pc::SetOverlayDigest(DigestOf(good));
    ASSERT_EQ(pc::OvrInit("KVN.OVR"), pc::kOvrOk) << c.what;
    // Taken before the file is changed and used after it, so the call goes to code that was loaded
    // from the good bytes. Were that code mapped from the file on disk, cutting the file short
    // would end the call with SIGBUS.
    auto* entries = static_cast<const Entries*>(pc::OverlayEntries()->entries);
    c.change(path, other);
    // The code is called in a child, so a fault shows as a failure here.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // process.
    if (child == 0) _exit(entries->answer() == 42 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    bool answered = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(answered) << c.what << ": " << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "a wrong answer");
    // Called in this process only once the child has come through, since a fault here would end
    // the whole test run.
    if (answered) {
      EXPECT_EQ(entries->answer(), 42) << c.what;
    }
    pc::OvrDone();
  }
}

TEST(Overlay, AnOverlayLoadedBeforeIsNeverHandedBackForAnotherFile) {
  testkit::TestPc pc;
  const std::string path = pc.HostPath('C', "KVN.OVR");
  // Each test overlay has a symbol that keeps it loaded after OvrDone, and Write reuses the same
  // path and inode. A loader that knew files by either would hand back the earlier code; the
  // rounds must answer 43, 42 and 43.
  for (const char* name : {"test_overlay_marker", "test_overlay_good", "test_overlay_marker"}) {
    SCOPED_TRACE(name);
    Write(path, Bytes(TestOverlay(name)));
    Expect(path);
    ASSERT_EQ(pc::OvrInit("KVN.OVR"), pc::kOvrOk);
    auto* entries = static_cast<const Entries*>(pc::OverlayEntries()->entries);
    EXPECT_EQ(entries->answer(), std::string(name) == "test_overlay_good" ? 42 : 43);
    pc::OvrDone();
  }
}

// Without /proc (a mount namespace of the child's own, /proc taken away) a
// memory file cannot be loaded by name: the checked bytes are loaded from a
// private copy instead, which is gone again at once.
int LoadWithoutProc(const std::string& overlay, const std::string& drive) {
  // A mount namespace needs privilege. Without it, a user namespace in which the caller is mapped
  // to root grants the right to mount. Status 3 tells the parent to skip the test.
  if (unshare(CLONE_NEWNS) != 0) {
    // Read before unshare: in the new user namespace the ids are unmapped until the maps below are
    // written.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 3;
    // The kernel lets an unprivileged process write gid_map only after setgroups has been denied.
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  // The mounts are made private first, so that detaching /proc does not spread to the namespace
  // outside.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || umount2("/proc", MNT_DETACH) != 0) return 3;
  if (access("/proc/self/fd", F_OK) == 0) return 3;
  // The private copy goes below the drive, where the test can look.
  setenv("TMPDIR", drive.c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = drive}}});
  fs::copy_file(overlay, pc.HostPath('C', "KVN.OVR"));
  if (pc::OvrInit("KVN.OVR") != pc::kOvrOk) return 1;
  auto* entries = static_cast<const Entries*>(pc::OverlayEntries()->entries);
  if (entries->answer() != 42) return 2;
  // Nothing is left of the copy.
  for (const auto& e : fs::directory_iterator(drive))
    if (e.path().filename() != "KVN.OVR") return 4;
  return 0;
}

TEST(Overlay, LoadsTheCheckedBytesAlsoWhereNoMemoryFileCanBeLoaded) {
  const std::string good = TestOverlay("test_overlay_good");
  // Set before the fork, so the child starts with the digest already in place.
  Expect(good);
  std::string drive = (fs::temp_directory_path() / "kvn-ovr-test-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so from here on drive holds the real name.
  ASSERT_TRUE(mkdtemp(drive.data()));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(LoadWithoutProc(good, drive));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Removed before the status is looked at, as the checks below may leave the test early.
  fs::remove_all(drive);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no mount namespace without /proc here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused, 2: wrong code, 4: the copy was left behind";
}

}  // namespace
