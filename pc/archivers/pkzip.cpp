/*
 * Adds, updates, lists and deletes members of a ZIP archive from a command line, on top of libzip.
 * The switches are read first; listing and deleting then return early, and the rest of RunPkzip
 * serves adding, updating and freshening alike. Changes are queued in the open archive until
 * zip_close, which reads the source files and writes everything at once, so a failure before or in
 * it leaves the old archive standing. Two steps wait for its success: StoreWhatGrew opens the
 * finished archive again, and -m deletes the packed files last.
 */
#include <algorithm>

#include "pc/archivers/dos_io.h"
#include "pc/archivers/programs.h"
#include "pc/archivers/zip_common.h"
#include "pc/archivers/zip_source.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"

namespace pc::archivers {

namespace {

enum class ZipAction { Add, Update, Freshen, Delete, List };

void Usage() {
  Print("Usage: PKZIP [options] zipfile [file...]\r\n"
        "  -a  add files (the default)     -u  update: add new and newer files\r\n"
        "  -f  freshen: newer files only   -m  move: delete the files once added\r\n"
        "  -d  delete members              -v  list the members\r\n"
        "  -r  recurse into directories    -p  store the paths below them\r\n"
        "  -e0 store only   -es -ef -en -ex  faster ... best deflate\r\n");
}

// Prints and hands back the exit code, so that a caller can do both in one return. In use are 16
// for a bad command line, 9 for an archive not found, 3 for one that does not open, 14 for a
// failed write, 12 for nothing matched and 4 for no memory.
int Fail(const std::string& text, int code) {
  Print("PKZIP: " + text + "\r\n");
  return code;
}

// The members of `names` that deflate made larger than they are (their
// first bytes packed, the rest did not) are stored instead, in a second
// writing of the archive; "" or what went wrong (the archive is then as
// the first writing left it, every member whole).
std::string StoreWhatGrew(const std::string& archive, const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string error;
  zip_t* za = OpenZip(archive, 0, error);
  if (!za) return "its members are whole, but some are larger packed than stored: " + error;
  size_t grew = 0;
  for (const std::string& name : names) {
    zip_int64_t i = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
    zip_stat_t st;
    if (i < 0 || zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
    // Equal sizes count as grown too: 100 bytes packed to 100 save nothing and still need
    // inflating.
    if (st.comp_method != ZIP_CM_DEFLATE || st.comp_size < st.size) continue;
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    ++grew;
  }
  if (grew == 0) {
    // Nothing is queued, so the archive is let go without a second writing.
    zip_discard(za);
    return {};
  }
  if (zip_close(za) != 0) {
    // A failed zip_close leaves the handle open with its error in it; the text has to be taken
    // before zip_discard frees both.
    error = std::string("its members are whole, but some are larger packed than stored: ") + ZipFailure(za);
    zip_discard(za);
    return error;
  }
  return {};
}

}  // namespace

int RunPkzip(const std::vector<std::string>& args) {
  // Its destructor runs at each return below, after Fail has printed, so no path has to remember
  // the flush.
  struct Flush {
    ~Flush() { FlushOutput(); }
  } flush;
  ZipAction action = ZipAction::Add;
  bool recurse = false, paths = false, move = false;
  int level = 6;
  bool store = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) {
      words.push_back(arg);
      continue;
    }
    // Letters may share one switch: "-rpex" sets recurse, paths and level 9. Of several actions
    // the last one wins; -m is no action and goes with add, update or freshen.
    for (size_t i = 1; i < arg.size(); ++i) {
      char c = char(std::tolower(static_cast<unsigned char>(arg[i])));
      switch (c) {
        case 'a': action = ZipAction::Add; break;
        case 'u': action = ZipAction::Update; break;
        case 'f': action = ZipAction::Freshen; break;
        case 'd': action = ZipAction::Delete; break;
        case 'v': action = ZipAction::List; break;
        case 'm': move = true; break;
        case 'r': recurse = true; break;
        case 'p': paths = true; break;
        case 'e': {
          // Takes the letter after the e and steps over it, so that the x of "-ex" is not read as
          // an option. A bare -e at the end means "n", level 6.
          char k = i + 1 < arg.size() ? char(std::tolower(static_cast<unsigned char>(arg[++i]))) : 'n';
          // Nothing sets store back, so -e0 holds even if another -e follows.
          if (k == '0') store = true;
          else if (k == 'x') level = 9;
          else if (k == 'n') level = 6;
          else if (k == 'f') level = 3;
          else if (k == 's') level = 1;
          else return Usage(), Fail("unknown compression -e" + std::string(1, k), 16);
          break;
        }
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
  std::vector<std::string> patterns(words.begin() + 1, words.end());
  std::string error;

  if (action == ZipAction::List) {
    zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
    Print("Archive: " + archive + "\r\n");
    ListZip(za, patterns);
    zip_discard(za);
    return 0;
  }
  if (action == ZipAction::Delete) {
    if (patterns.empty()) return Fail("no members named to delete", 16);
    zip_t* za = OpenZip(archive, 0, error);
    if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
    size_t gone = 0;
    // Indices stay as they are until zip_close, so deleting within the loop skips no member.
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
      const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
      if (name && MatchesAny(name, patterns)) {
        zip_delete(za, zip_uint64_t(i));
        Print("  Deleting: " + std::string(name) + "\r\n");
        ++gone;
      }
    }
    if (zip_close(za) != 0) {
      std::string why = ZipFailure(za);
      zip_discard(za);
      return Fail(archive + ": cannot write: " + why, 14);
    }
    if (gone == 0) return Fail("no matching members", 12);
    return 0;
  }

  if (patterns.empty()) patterns.push_back("*.*");
  std::vector<FoundFile> files;
  for (const std::string& pattern : patterns) {
    size_t before = files.size();
    if (!FindFiles(pattern, recurse, false, files, error)) return Fail(error, 12);
    if (files.size() == before) Print("PKZIP: nothing matches " + pattern + "\r\n");
  }
  // The archive itself is never added to itself.
  std::erase_if(files, [&](const FoundFile& f) { return f.full == archive; });
  if (files.empty()) return Fail("nothing to do", 12);

  // Freshening creates nothing: without ZIP_CREATE a missing archive ends in exit code 9.
  zip_t* za = OpenZip(archive, action == ZipAction::Freshen ? 0 : ZIP_CREATE, error);
  if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
  Print("Creating/updating: " + archive + "\r\n");
  std::vector<std::string> added, deflated;
  for (const FoundFile& f : files) {
    // Without -p "SUB\A.TXT" becomes "A.TXT". A name with no backslash stays whole, since npos + 1
    // is 0.
    std::string member = paths ? f.relative : f.relative.substr(f.relative.find_last_of('\\') + 1);
    // ZIP names separate directories with "/".
    std::replace(member.begin(), member.end(), '\\', '/');
    zip_int64_t old = zip_name_locate(za, member.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    if (action == ZipAction::Freshen && old < 0) continue;
    if ((action == ZipAction::Update || action == ZipAction::Freshen) && old >= 0) {
      zip_stat_t st;
      // An equal stamp counts as up to date. A file passed over here is not in `added` either, so
      // -m leaves it on the disk.
      if (zip_stat_index(za, zip_uint64_t(old), 0, &st) == 0 && DosStampFromUnix(st.mtime) >= f.stamp) continue;
    }
    zip_source_t* src = MemberSource(za, f.full, f.size, f.stamp);
    if (!src) {
      // Drops what was queued so far; the archive on disk is untouched.
      zip_discard(za);
      return Fail("out of memory", 4);
    }
    zip_int64_t index = zip_file_add(za, member.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437);
    if (index < 0) {
      // The archive owns the source once zip_file_add succeeds; after a failure it is still ours
      // to free.
      zip_source_free(src);
      Print("PKZIP: cannot add " + f.full + ": " + ZipFailure(za) + "\r\n");
      continue;
    }
    // Data that does not pack (packed already, random) is stored: deflate
    // would only make it larger.
    const bool deflate = !store && WorthPacking(f.full);
    zip_set_file_compression(za, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                             deflate ? zip_uint32_t(level) : 0);
    zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, f.attr & 0x27);
    Print(std::string(old >= 0 ? "  Updating: " : "    Adding: ") + member + "\r\n");
    added.push_back(f.full);
    // The name as stored, "/" included, because StoreWhatGrew looks it up exactly.
    if (deflate) deflated.push_back(member);
  }
  if (zip_close(za) != 0) {
    std::string why = ZipFailure(za);
    zip_discard(za);
    return Fail(archive + ": not written, the archive is as it was: " + why, 14);
  }
  // Every member arrived whole: a second writing that fails leaves some
  // larger than they need be, which is said, and is no failure.
  if (std::string why = StoreWhatGrew(archive, deflated); !why.empty())
    Print("PKZIP: " + archive + ": " + why + "\r\n");
  // Past a successful zip_close the files are no longer needed; the second writing reads the
  // archive alone.
  if (move) {
    for (const std::string& name : added)
      if (DeleteFile(name) != 0) Print("PKZIP: cannot delete " + name + "\r\n");
  }
  return 0;
}

}  // namespace pc::archivers
