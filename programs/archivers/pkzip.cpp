#include <algorithm>

#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"
#include "programs/archivers/dos_io.h"
#include "programs/archivers/programs.h"
#include "programs/archivers/switches.h"
#include "programs/archivers/zip_common.h"
#include "programs/archivers/zip_source.h"

namespace pc::archivers {

namespace {

enum class ZipAction { Add, Update, Freshen, Delete, List };

struct Options {
  ZipAction action = ZipAction::Add;
  bool recurse = false, paths = false, move = false, store = false, hidden = false;
  int level = 6;
};

constexpr SwitchRow<Options> kSwitches[] = {
    {"a", [](Options& o) { o.action = ZipAction::Add; }, "add files (the default)"},
    {"u", [](Options& o) { o.action = ZipAction::Update; }, "update: add new and newer files"},
    {"f", [](Options& o) { o.action = ZipAction::Freshen; }, "freshen: newer files only"},
    {"d", [](Options& o) { o.action = ZipAction::Delete; }, "delete members"},
    {"v", [](Options& o) { o.action = ZipAction::List; }, "list the members"},
    {"m", [](Options& o) { o.move = true; }, "move: delete the files once added"},
    {"r", [](Options& o) { o.recurse = true; }, "recurse into directories"},
    {"p", [](Options& o) { o.paths = true; }, "store the paths below them"},
    {"whs", [](Options& o) { o.hidden = true; }, "hidden and system files too"},
    {"e0", [](Options& o) { o.store = true; }, "store only"},
    {"es", [](Options& o) { o.level = 1; }, "deflate fastest"},
    {"ef", [](Options& o) { o.level = 3; }, "deflate fast"},
    {"en", [](Options& o) { o.level = 6; }, "deflate normal (the default)"},
    {"e", [](Options& o) { o.level = 6; }, ""},
    {"ex", [](Options& o) { o.level = 9; }, "deflate best"},
};

void Usage() { Print("Usage: PKZIP [options] zipfile [file...]\r\n" + SwitchHelp<Options>(kSwitches, '-')); }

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
    if (st.comp_method != ZIP_CM_DEFLATE || st.comp_size < st.size) continue;
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    ++grew;
  }
  if (grew == 0) {
    zip_discard(za);
    return {};
  }
  if (zip_close(za) != 0) {
    error = std::string("its members are whole, but some are larger packed than stored: ") + ZipFailure(za);
    zip_discard(za);
    return error;
  }
  return {};
}

}  // namespace

int RunPkzip(const std::vector<std::string>& args) {
  FlushAtEnd flush;
  Options o;
  std::vector<std::string> words;
  if (std::string unknown; !ParseSwitches<Options>(args, kSwitches, o, words, unknown)) {
    Usage();
    return Fail("unknown option " + unknown, 16);
  }
  const ZipAction action = o.action;
  const bool recurse = o.recurse, paths = o.paths, move = o.move, store = o.store, hidden = o.hidden;
  const int level = o.level;
  if (words.empty()) {
    Usage();
    return 16;
  }
  std::string archive = ArchiveName(words[0], ".ZIP");
  if (archive.empty()) return Fail("bad archive name " + words[0], 16);
  std::vector<std::string> patterns(words.begin() + 1, words.end());
  std::string error;
  // With long names the files are stored under their host names, in UTF-8
  // (the archive says so of a name that is not ASCII), and members are
  // named by theirs.
  const bool longNames = NamesOfDrive(archive).longNames;

  if (action == ZipAction::List) {
    zip_t* za = OpenZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
    Print("Archive: " + archive + "\r\n");
    ListZip(za, patterns, longNames);
    zip_discard(za);
    return 0;
  }
  if (action == ZipAction::Delete) {
    if (patterns.empty()) return Fail("no members named to delete", 16);
    zip_t* za = OpenZip(archive, 0, error);
    if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
    size_t gone = 0;
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
      const std::string name = ZipMemberName(za, zip_uint64_t(i), longNames);
      if (!name.empty() && MatchesAny(name, patterns, longNames)) {
        zip_delete(za, zip_uint64_t(i));
        Print("  Deleting: " + Shown(name) + "\r\n");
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
    if (!FindFiles(pattern, recurse, hidden, files, error, longNames)) return Fail(error, 12);
    if (files.size() == before) Print("PKZIP: nothing matches " + pattern + "\r\n");
  }
  // The archive itself is never added to itself.
  const std::string self = SameFileName(archive, longNames);
  std::erase_if(files, [&](const FoundFile& f) { return f.full == self; });
  if (files.empty()) return Fail("nothing to do", 12);

  zip_t* za = OpenZip(archive, action == ZipAction::Freshen ? 0 : ZIP_CREATE, error);
  if (!za) return Fail(archive + ": " + error, error == "archive not found" ? 9 : 3);
  Print("Creating/updating: " + archive + "\r\n");
  std::vector<FoundFile> added;
  std::vector<std::string> deflated;
  for (const FoundFile& f : files) {
    std::string member = paths ? f.relative : f.relative.substr(f.relative.find_last_of('\\') + 1);
    std::replace(member.begin(), member.end(), '\\', '/');
    // Host names are told apart by their case, 8.3 names are not.
    zip_int64_t old = zip_name_locate(za, member.c_str(), (longNames ? 0 : ZIP_FL_NOCASE) | ZIP_FL_ENC_RAW);
    if (action == ZipAction::Freshen && old < 0) continue;
    if ((action == ZipAction::Update || action == ZipAction::Freshen) && old >= 0) {
      zip_stat_t st;
      if (zip_stat_index(za, zip_uint64_t(old), 0, &st) == 0 && DosStampFromUnix(st.mtime) >= f.stamp) continue;
    }
    zip_source_t* src = MemberSource(za, f.full, f.longNames, f.size, f.stamp);
    if (!src) {
      zip_discard(za);
      return Fail("out of memory", 4);
    }
    // A host name in UTF-8 gets the archive's UTF-8 flag (where it is not
    // ASCII); one that is no UTF-8 is stored as it stands, said to be of
    // Unix, whose names unzip and we keep as their bytes. Host names are
    // said to come from VFAT, the long names of DOS: unzip takes a name
    // from FAT for CP437 even when the flag says UTF-8.
    const bool raw = longNames && !IsUtf8(member);
    const zip_flags_t encoding = !longNames ? ZIP_FL_ENC_CP437 : raw ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8;
    zip_int64_t index = zip_file_add(za, member.c_str(), src, ZIP_FL_OVERWRITE | encoding);
    if (index < 0) {
      zip_source_free(src);
      Print("PKZIP: cannot add " + Shown(f.full) + ": " + ZipFailure(za) + "\r\n");
      continue;
    }
    // Data that does not pack (packed already, random) is stored: deflate
    // would only make it larger.
    const bool deflate = !store && WorthPacking(f.full, f.longNames);
    zip_set_file_compression(za, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                             deflate ? zip_uint32_t(level) : 0);
    if (raw)
      zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       (f.attr & FileAttr::kReadOnly ? 0100444u : 0100644u) << 16 | (f.attr & 0x27));
    else
      zip_file_set_external_attributes(za, zip_uint64_t(index), 0, longNames ? ZIP_OPSYS_VFAT : ZIP_OPSYS_DOS,
                                       f.attr & 0x27);
    Print(std::string(old >= 0 ? "  Updating: " : "    Adding: ") + Shown(member) + "\r\n");
    added.push_back(f);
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
  if (move) {
    for (const FoundFile& f : added)
      if (uint16_t rc = f.longNames ? LongDeleteFile(f.full) : DeleteFile(f.full))
        Print("PKZIP: cannot delete " + Shown(f.full) + " (" + DosErrorText(rc) + ")\r\n");
  }
  return 0;
}

}  // namespace pc::archivers
