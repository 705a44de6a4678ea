/*
 * Runs the PKUNZIP command: it sorts the words into archive, target and member patterns, then
 * lists, tests or unpacks the matching members in one pass. To unpack, it hands an Unpacker
 * CopyMember and a Reading as the source of a file's bytes; a test calls CopyMember directly with
 * no file to write. The target must be settled before the archive's names are read, because its
 * drive decides between long and 8.3 names. Exit codes are 16 for a command line it cannot use, 9
 * for a missing archive or target, 11 when nothing matches, and 1 or 3 for warnings or errors.
 */
#include <vector>

#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "programs/archivers/dos_io.h"
#include "programs/archivers/programs.h"
#include "programs/archivers/switches.h"
#include "programs/archivers/unpack.h"
#include "programs/archivers/zip_common.h"
#include "programs/archivers/zip_scan.h"

namespace pc::archivers {

namespace {

// With neither `list` nor `test` set the members are unpacked. If both are set the listing wins,
// as it is handled first and returns.
struct Options {
  bool list = false, test = false, overwrite = false, newer = false, paths = true;
};

constexpr SwitchRow<Options> kSwitches[] = {
    {"v", [](Options& o) { o.list = true; }, "list the members"},
    {"t", [](Options& o) { o.test = true; }, "test the archive"},
    {"o", [](Options& o) { o.overwrite = true; }, "overwrite existing files"},
    {"n", [](Options& o) { o.newer = true; }, "newer files only"},
    {"d", [](Options& o) { o.paths = true; }, "make the member directories below the target (the default)"},
    {"j", [](Options& o) { o.paths = false; }, "names only: every member straight into the target"},
    {"e", [](Options&) {}, ""},  // extract: the default
};

void Usage() {
  Print("Usage: PKUNZIP [options] zipfile [target\\] [member...]\r\n" + SwitchHelp<Options>(kSwitches, '-'));
}

// Hands `code` back so that a caller can report and return in one statement.
int Fail(const std::string& text, int code) {
  Print("PKUNZIP: " + text + "\r\n");
  return code;
}

constexpr int kWarning = 1, kErrors = 3;

// Borrows the archive. The member is opened only when CopyMember runs, so filling in a Reading
// costs nothing.
struct Reading {
  zip_t* za = nullptr;
  zip_uint64_t index = 0;
  uint64_t expected = 0;
};

// Copies one member's bytes to `handle` (0xFFFF: only read); libzip checks
// the CRC at the end.
bool CopyMember(void* context, uint16_t handle, std::string& error) {
  auto& r = *static_cast<Reading*>(context);
  zip_file_t* file = zip_fopen_index(r.za, r.index, 0);
  if (!file) {
    error = ZipFailure(r.za);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      zip_error_t* e = zip_file_get_error(file);
      error = ZipFailure(e);
      ok = false;
      break;
    }
    if (n == 0) break;
    total += uint64_t(n);
    if (handle != 0xFFFF && !WriteAll(handle, buffer.data(), size_t(n), error)) {
      ok = false;
      break;
    }
  }
  // Both failures inside the loop break out instead of returning, so the member is closed here on
  // every path.
  zip_fclose(file);
  // Sizes are compared only after a clean read, so an earlier and more exact error is not
  // overwritten.
  if (ok && total != r.expected) {
    error = "the member is shorter than its header says";
    ok = false;
  }
  return ok;
}

// A member's unix file type, when the archive was made on unix.
constexpr uint32_t kUnixTypeMask = 0170000, kUnixLink = 0120000;

}  // namespace

int RunPkunzip(const std::vector<std::string>& args) {
  FlushAtEnd flush;
  Options o;
  std::vector<std::string> words;
  if (std::string unknown; !ParseSwitches<Options>(args, kSwitches, o, words, unknown)) {
    Usage();
    return Fail("unknown option " + unknown, 16);
  }
  const bool list = o.list, test = o.test, overwrite = o.overwrite, newer = o.newer, paths = o.paths;
  if (words.empty()) {
    Usage();
    return 16;
  }
  std::string archive = ArchiveName(words[0], ".ZIP");
  if (archive.empty()) return Fail("bad archive name " + words[0], 16);
  std::string target;
  std::vector<std::string> members;
  // The long-name services, where the PC has them, give every member its
  // stored name; else each gets an 8.3 name.
  std::string current;
  if (!TargetDirectory("", current)) return Fail("no current directory", 16);
  // The target is not known yet, so the current directory's drive decides how the words are looked
  // up.
  DriveNames names = NamesOfDrive(current);
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    bool isDir = w.back() == '\\' || w.back() == '/' || w.back() == ':' || IsDirectory(w, names.longNames);
    // Only the first directory becomes the target; later ones count as member names.
    if (target.empty() && isDir) {
      if (!TargetDirectory(w, target, names.longNames)) return Fail("bad target " + w, 16);
    } else {
      members.push_back(w);
    }
  }
  if (target.empty()) target = current;
  // From here on the target's drive decides, which need not be the one the words were read by.
  names = NamesOfDrive(target);
  const bool longNames = names.longNames;
  if (std::string why = TargetMissing(target, longNames); !why.empty()) return Fail(why, 9);

  std::string error;
  ZipScan scan;
  zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error, &scan);
  // The exit code hangs on the exact text of OpenZip's message: rewording "archive not found"
  // there would turn 9 into 3.
  if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
  // Where the scan could not read the names, which of them hold a NUL byte
  // is not known: nothing is unpacked under names that may not be theirs.
  if (scan.error) {
    zip_discard(za);
    return Fail(archive + ": cannot read the archive (" + DosErrorText(scan.error) + ")", 3);
  }
  // The library reads a NUL byte in a name as a blank; the central
  // directory says where one was.
  auto nulInName = [&](zip_int64_t i) {
    // Where the scan gave no result, or has no entry for `i`, the name counts as free of NUL
    // bytes.
    return scan.ok && size_t(i) < scan.nulInName.size() && scan.nulInName[size_t(i)];
  };
  if (list) {
    Print("Archive: " + archive + "\r\n");
    size_t n = ListZip(za, members, longNames);
    zip_discard(za);
    // 11 only when members were asked for by name; listing an empty archive without patterns
    // succeeds.
    return n == 0 && !members.empty() ? 11 : 0;
  }
  Print(std::string(test ? "Testing: " : "Extracting from: ") + archive + "\r\n");
  Unpacker unpacker({.program = "PKUNZIP",
                     .target = target,
                     .rules = longNames ? NameRules::Long : NameRules::Dos,
                     .maxName = names.maxName,
                     .paths = paths,
                     .overwrite = overwrite,
                     .newerOnly = newer});
  int result = 0;
  size_t matched = 0;
  for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
    std::string name = ZipMemberName(za, zip_uint64_t(i), longNames);
    if (!MatchesAny(name, members, longNames)) continue;
    // Counted before any refusal, so an archive whose matching members are all refused ends with
    // their result and not with "no matching members".
    ++matched;
    // Comes before the directory test, so a directory with such a name is refused as well.
    if (nulInName(i)) {
      if (test) Print("PKUNZIP: " + Shown(name) + ": its name holds a NUL byte\r\n"), result = kErrors;
      else unpacker.Refuse(name, "its name holds a NUL byte, which no host name can");
      continue;
    }
    if (!name.empty() && name.back() == '/') {
      if (!test) unpacker.Directory(name);
      continue;
    }
    // Both stay 0 if the attributes cannot be read, which stands for a DOS member with no
    // attributes set.
    uint8_t opsys = 0;
    uint32_t external = 0;
    zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &external);
    // A member of 4,294,967,295 bytes still passes; one byte more is refused.
    if (st.size > 0xFFFFFFFFull) {
      if (test) Print("PKUNZIP: " + Shown(name) + ": larger than a DOS file can be\r\n"), result = kErrors;
      else unpacker.Refuse(name, "larger than a DOS file can be");
      continue;
    }
    // Unix makers keep the file mode in the upper 16 bits: A1FF0000h shifted down is 0120777
    // octal, and the mask leaves 0120000, a link. For other makers those bits are not read this
    // way.
    if (opsys == ZIP_OPSYS_UNIX && ((external >> 16) & kUnixTypeMask) == kUnixLink) {
      if (!test) unpacker.Refuse(name, "a symbolic link, which DOS cannot make");
      continue;
    }
    // Lives for this turn of the loop only, so whoever gets its address must be done with it
    // before the call returns.
    Reading r{za, zip_uint64_t(i), st.size};
    if (test) {
      std::string e;
      bool ok = CopyMember(&r, 0xFFFF, e);
      Print("    Testing: " + Shown(name) + (ok ? "  OK" : "  " + e) + "\r\n");
      if (!ok) result = kErrors;
      continue;
    }
    uint8_t attr = DosAttrOf(opsys, external);
    // Only the word shown on the screen depends on this; CopyMember reads all methods alike.
    const char* verb =
        st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_DEFLATE64 ? "Inflating:" : "Extracting:";
    unpacker.File(name, DosStampFromUnix(st.mtime), attr, verb, CopyMember, &r, st.size == 0);
  }
  zip_discard(za);
  // Asked before the test result, so a test that matched nothing gives 11 and not 0.
  if (matched == 0) return Fail("no matching members", 11);
  if (test) return result;
  switch (unpacker.Finish()) {
    case 0: return 0;
    case 1: return kWarning;
    default: return kErrors;
  }
}

}  // namespace pc::archivers
