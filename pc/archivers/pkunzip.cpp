/*
 * Runs the PKUNZIP command: it parses switches and words, settles the target directory, opens the
 * archive, and then lists, tests or extracts the matching members. Each member passes the name,
 * size and method checks before its data is opened, so testing refuses the same members as
 * extracting. Testing and writing share one copy routine. A problem with one member is printed and
 * the loop goes on, with the trouble kept for the exit code; bad arguments or an archive that will
 * not open end the run at once.
 */
#include <vector>

#include "pc/archivers/dos_io.h"
#include "pc/archivers/programs.h"
#include "pc/archivers/zip_common.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/dos/paths.h"

namespace pc::archivers {

namespace {

void Usage() {
  Print("Usage: PKUNZIP [options] zipfile [target\\] [member...]\r\n"
        "  -v  list the members    -t  test the archive\r\n"
        "  -o  overwrite existing files    -n  newer files only\r\n"
        "  -d  make the member directories below the target\r\n");
}

int Fail(const std::string& text, int code) {
  Print("PKUNZIP: " + text + "\r\n");
  return code;
}

struct Reading {
  zip_file_t* file = nullptr;
  uint64_t expected = 0;
};

// Copies one member's bytes to `handle`; libzip checks the CRC at the end.
bool CopyMember(void* context, uint16_t handle, std::string& error) {
  auto& r = *static_cast<Reading*>(context);
  std::vector<char> buffer(64 * 1024);
  uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(r.file, buffer.data(), buffer.size());
    if (n < 0) {
      zip_error_t* e = zip_file_get_error(r.file);
      error = zip_error_code_zip(e) == ZIP_ER_CRC ? "CRC error, the member is damaged" : zip_error_strerror(e);
      return false;
    }
    if (n == 0) break;
    total += uint64_t(n);
    // The handle 0xFFFF stands for no output: the test option passes it to have the member
    // unpacked and checked without writing anything.
    if (handle != 0xFFFF) {
      uint32_t done = 0;
      if (WriteFile(handle, buffer.data(), uint32_t(n), done) != 0 || done != uint32_t(n)) {
        error = "disk full";
        return false;
      }
    }
  }
  if (total != r.expected) {
    error = "the member is shorter than its header says";
    return false;
  }
  return true;
}

// `dir` must end in "\", which is cut off for the query: "C:\OUT\" is looked up as "C:\OUT". A
// root would become a bare "C:", so the caller leaves roots out.
bool TargetExists(const std::string& dir) {
  uint8_t attr = 0;
  return GetFileAttr(dir.substr(0, dir.size() - 1), attr) == 0 && (attr & FileAttr::kDirectory);
}

}  // namespace

int RunPkunzip(const std::vector<std::string>& args) {
  bool list = false, test = false, overwrite = false, newer = false, dirs = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) {
      words.push_back(arg);
      continue;
    }
    // Letters can share one switch and their case does not matter, so "-oD" sets both overwrite
    // and directories.
    for (size_t i = 1; i < arg.size(); ++i) {
      switch (std::tolower(static_cast<unsigned char>(arg[i]))) {
        case 'v': list = true; break;
        case 't': test = true; break;
        case 'o': overwrite = true; break;
        case 'n': newer = true; break;
        case 'd': dirs = true; break;
        case 'e': break;  // extract: the default
        default:
          Usage();
          return Fail("unknown option " + arg, 16);
      }
    }
  }
  if (words.empty()) {
    Usage();
    return 16;
  }
  std::string archive = ArchiveName(words[0], ".ZIP");
  if (archive.empty()) return Fail("bad archive name " + words[0], 16);
  std::string target;
  std::vector<std::string> members;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    uint8_t attr = 0;
    // The first word that names a directory becomes the target, and all others are member
    // patterns. A trailing "\" or ":" is enough by itself, so a mistyped "OUT\" is reported as a
    // missing target instead of being taken for a pattern.
    bool isDir = w.back() == '\\' || w.back() == ':' || (GetFileAttr(w, attr) == 0 && (attr & FileAttr::kDirectory));
    if (target.empty() && isDir) {
      std::string dir = w;
      // "OUT\" loses its separator before it is resolved, but "C:\" keeps it, since "C:" alone
      // means the current directory of that drive. A lone "\" stays too.
      if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
      if (FullDosPath(dir, target) != 0) return Fail("bad target " + w, 16);
      if (target.back() != '\\') target += '\\';
    } else {
      members.push_back(w);
    }
  }
  if (target.empty() && FullDosPath(".", target) == 0 && target.back() != '\\') target += '\\';
  if (target.size() > 3 && !TargetExists(target))
    return Fail("target directory " + target + " not found", 9);

  std::string error;
  zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error);
  // The exit code depends on the exact wording of OpenZip's message, so a change to that text must
  // be made here too.
  if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
  if (list) {
    Print("Archive: " + archive + "\r\n");
    size_t n = ListZip(za, members);
    zip_discard(za);
    // An empty listing is an error only if patterns were given; extraction below returns 11
    // whenever nothing matched.
    return n == 0 && !members.empty() ? 11 : 0;
  }
  Print(std::string(test ? "Testing: " : "Extracting from: ") + archive + "\r\n");
  int result = 0;
  size_t matched = 0;
  for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
    std::string name = st.name;
    if (!name.empty() && name.back() == '/') continue;  // a directory entry
    if (!MatchesAny(name, members)) continue;
    // Counted before the checks below, so a member that matches but is refused does not end in "no
    // matching members".
    ++matched;
    std::string shown;
    // Control bytes in a stored name are shown as "?" so that they do not reach the screen as
    // control codes.
    for (unsigned char c : name) shown += c < 0x20 || c == 0x7F ? '?' : char(c);
    std::string why;
    std::string path = SafeMemberPath(name, why);
    if (path.empty()) {
      Print("PKUNZIP: skipping " + shown + ": " + why + "\r\n");
      result = 1;
      continue;
    }
    // DOS keeps file sizes in 32 bits, so 4 GiB less one byte is the limit.
    if (st.size > 0xFFFFFFFFull) {
      Print("PKUNZIP: skipping " + shown + ": larger than a DOS file can be\r\n");
      result = 1;
      continue;
    }
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
      Print("PKUNZIP: skipping " + shown + ": method " + MethodName(st.comp_method) + " not supported\r\n");
      result = 1;
      continue;
    }
    // Without the directories option "DOCS\SUB\A.TXT" becomes "A.TXT". When there is no "\", npos
    // + 1 wraps to 0 and the whole name stays. Members of different directories can therefore meet
    // at one file name.
    if (!dirs) path = path.substr(path.find_last_of('\\') + 1);
    std::string out = target + path;
    uint8_t opsys = 0;
    uint32_t external = 0;
    zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &external);
    // The mask keeps the read-only, hidden, system and archive bits and drops the volume and
    // directory bits, which do not belong on a file being created.
    uint8_t attr = opsys == ZIP_OPSYS_DOS ? uint8_t(external & 0x27) : uint8_t(FileAttr::kArchive);
    uint32_t stamp = DosStampFromUnix(st.mtime);
    Reading r{zip_fopen_index(za, zip_uint64_t(i), 0), st.size};
    if (!r.file) {
      Print("PKUNZIP: " + shown + ": " + zip_strerror(za) + "\r\n");
      result = 3;
      continue;
    }
    if (test) {
      std::string e;
      bool ok = CopyMember(&r, 0xFFFF, e);
      Print(std::string("    Testing: ") + shown + (ok ? "  OK" : "  " + e) + "\r\n");
      if (!ok) result = 3;
      zip_fclose(r.file);
      continue;
    }
    if (newer) {
      uint16_t h = 0;
      uint32_t have = 0;
      if (OpenFile(out, kOpenRead | kShareDenyNone, h) == 0) {
        GetFileTime(h, have);
        CloseFile(h);
        // Packed DOS stamps hold the date above the time, so a plain number comparison orders
        // them. An equal stamp counts as up to date, and the member is passed over without a
        // message.
        if (have >= stamp) {
          zip_fclose(r.file);
          continue;
        }
      }
    }
    if (dirs && !MakeDirectories(out.substr(0, out.find_last_of('\\') + 1))) {
      Print("PKUNZIP: cannot make the directory of " + out + "\r\n");
      zip_fclose(r.file);
      result = 3;
      continue;
    }
    // The newer option implies overwriting here, because a file that is as new or newer has
    // already been passed over above.
    std::string e = WriteWholeFile(out, overwrite || newer, stamp, attr, CopyMember, &r);
    zip_fclose(r.file);
    if (!e.empty()) {
      Print("PKUNZIP: " + out + ": " + e + "\r\n");
      // A message starting with "exists" is only a warning: it raises the result to 1 but leaves
      // an earlier 3 in place. Other write errors give 3.
      result = e.rfind("exists", 0) == 0 ? std::max(result, 1) : 3;
      continue;
    }
    Print("  Inflating: " + path + "\r\n");
  }
  zip_discard(za);
  if (matched == 0) return Fail("no matching members", 11);
  return result;
}

}  // namespace pc::archivers
