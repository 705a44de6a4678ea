/*
 * Lists, tests, unpacks and changes LZH archives from a DOS command line. RunLharc parses the
 * switches and a one-letter command, then calls List, Extract or Rewrite. The first two walk the
 * members through an LzhArchive and ask it after the last one whether the archive ended damaged. A
 * change never edits the archive where it lies: Rewrite copies the members that stay and packs the
 * new ones through an ArchiveWriter into a temporary file, which takes the archive's name only
 * when complete. Source files of a move are deleted after that.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"
#include "pc/dos/paths.h"
#include "pc/machine/ascii_case.h"
#include "programs/archivers/dos_io.h"
#include "programs/archivers/lh5_encoder.h"
#include "programs/archivers/lzh_read.h"
#include "programs/archivers/programs.h"
#include "programs/archivers/switches.h"
#include "programs/archivers/unpack.h"
#include "programs/archivers/zip_common.h"

namespace pc::archivers {

namespace {

struct Options {
  bool recurse = false, paths = false, overwrite = false, hidden = false;
};

// The rows with an empty action are accepted and change nothing, so command lines that carry them
// still parse.
constexpr SwitchRow<Options> kSwitches[] = {
    {"r", [](Options& o) { o.recurse = true; }, "recurse into directories"},
    {"x", [](Options& o) { o.paths = true; }, "store directory names"},
    {"o", [](Options& o) { o.overwrite = true; }, "overwrite"},
    {"a", [](Options& o) { o.hidden = true; }, "hidden and system files too"},
    {"m", [](Options&) {}, ""},  // no questions asked: an existing file is asked about only
    {"+", [](Options&) {}, ""},
    {"-", [](Options&) {}, ""},
};

void Usage() {
  Print(
      "Usage: LHARC command [/switch] archive[.LZH] [target\\] [file...]\r\n"
      "  a  add files            u  add new and newer files   m  add, then delete the files\r\n"
      "  f  freshen members      d  delete members\r\n"
      "  e  extract (names only) x  extract with directories\r\n"
      "  l  list   v  list with paths   t  test\r\n" +
      SwitchHelp<Options>(kSwitches, '/'));
}

// Hands `code` back so that a caller can report and leave in one statement, `return Fail(...)`.
int Fail(const std::string& text, int code) {
  Print("LHARC: " + text + "\r\n");
  return code;
}

// Low byte first, whatever the host's byte order: 12345678h is stored as 78 56 34 12.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Exit codes beside 0 for success; Extract maps the unpacker's outcome onto them.
constexpr int kWarning = 1, kErrors = 2;

// The new archive, written through a buffer of its own: a member's header
// is filled in once its data is packed, in the buffer while it is still
// there, so a small file costs no seek and no second write.
class ArchiveWriter {
 public:
  // The file must be empty and the handle at its start, since `base_` begins at 0. The handle
  // stays the caller's to close, and so does the last Flush: nothing here flushes on destruction.
  explicit ArchiveWriter(uint16_t handle) : handle_(handle) {}
  uint64_t Position() const { return base_ + buf_.size(); }
  // The whole piece is buffered before the size is checked, so the buffer can grow past kChunk. A
  // full disk may therefore show only at a later Write or at the final Flush.
  bool Write(const uint8_t* p, size_t n) {
    buf_.insert(buf_.end(), p, p + n);
    return buf_.size() < kChunk || Flush();
  }
  // Puts `n` bytes at `at`, which is below Position().
  bool Patch(uint64_t at, const uint8_t* p, size_t n) {
    // Flush empties the buffer completely, so bytes added by one Write lie either all in the
    // buffer or all in the file. With `base_` at 1000, position 1010 is byte 10 of the buffer.
    if (at >= base_) {
      std::memcpy(buf_.data() + (at - base_), p, n);
      return true;
    }
    // Seeks are relative and count on the handle standing at `base_`, so it must be brought back
    // afterwards. With `base_` at 1100000, 60 bytes at 200 mean a seek of -1099800, the write, and
    // a seek of +1099740.
    if (!Flush() || !Seek(int64_t(at) - int64_t(base_))) return false;
    bool ok = WriteAll(handle_, p, n, error_);
    return Seek(int64_t(base_) - int64_t(at + n)) && ok;
  }
  // Drops everything from `at` on.
  bool CutTo(uint64_t at) {
    // The cut lies in the buffer, so nothing on disk changes.
    if (at >= base_) {
      buf_.resize(at - base_);
      return true;
    }
    // All the buffered bytes lie behind the cut and go too. In DOS a write of zero bytes ends the
    // file at the current position, hence the seek before it.
    buf_.clear();
    uint32_t done = 0;
    if (!Seek(int64_t(at) - int64_t(base_)) || WriteFile(handle_, nullptr, 0, done) != 0) return false;
    base_ = at;
    return true;
  }
  // `length` bytes of the file `from` at `start`, as they are.
  bool CopyFrom(uint16_t from, uint32_t start, uint32_t length) {
    // The copy goes straight to the handle, so buffered bytes have to be written first or they
    // would land behind it.
    uint32_t position = 0;
    if (!Flush() || SeekFile(from, int32_t(start), kSeekStart, position) != 0) return false;
    while (length > 0) {
      // The host moves the bytes where it can; the rest passes through memory.
      uint32_t moved = 0;
      // What counts is `moved`, not the call's result: after 150000 of 200000 bytes, the last
      // 50000 go through the buffer below. If nothing was moved, each pass still gets up to 64 KB
      // across.
      CopyFileData(from, handle_, length, moved);
      base_ += moved;
      length -= moved;
      if (length == 0) break;
      std::vector<uint8_t> buf(std::min<uint32_t>(length, 64 * 1024));
      uint32_t got = 0;
      // A source that ends before `length` bytes is a failure; going on would loop forever.
      if (ReadFile(from, buf.data(), uint32_t(buf.size()), got) != 0 || got == 0) return false;
      if (!WriteAll(handle_, buf.data(), got, error_)) return false;
      base_ += got;
      length -= got;
    }
    return true;
  }
  // `base_` and the buffer change only after the write succeeded, so Position() stays the same
  // across a flush.
  bool Flush() {
    if (buf_.empty()) return true;
    if (!WriteAll(handle_, buf_.data(), buf_.size(), error_)) return false;
    base_ += buf_.size();
    buf_.clear();
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  static constexpr size_t kChunk = 1 << 20;
  // One DOS seek takes a signed 32-bit distance, so longer ones go in steps: -3000000000 becomes
  // -2147483648 and then -852516352.
  bool Seek(int64_t delta) {
    uint32_t position = 0;
    while (delta != 0) {
      int32_t step = int32_t(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
      if (SeekFile(handle_, step, kSeekCurrent, position) != 0) return false;
      delta -= step;
    }
    return true;
  }
  uint16_t handle_;
  // Bytes already in the file, which is also where the handle stands between calls; `buf_` holds
  // what follows them.
  uint64_t base_ = 0;
  std::vector<uint8_t> buf_;
  // This text stands until WriteAll puts another in its place; a failed seek leaves it unchanged.
  std::string error_ = "disk full";
};

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// A level-2 header for the file `name` ("\" separated): its name and its
// directories in extensions of their own, so any name of up to 255 bytes
// fits, with the MS-DOS attributes. The sizes, the method's digit and the
// CRC are filled in once the data is written. Names of an 8.3 PC say
// MS-DOS as the system; host names say Windows 95, whose names keep their
// case (lhasa lowers those of MS-DOS that are all in capitals).
std::vector<uint8_t> Level2Header(const FoundFile& f, const std::string& name, bool hostNames) {
  // The fixed part, zeroed so that the packed size at 7 and the CRC at 21 can be left for
  // WriteMember. The size of the first extension follows it at 24.
  std::vector<uint8_t> h(24, 0);
  std::memcpy(&h[2], "-lh5-", 5);
  Put32(&h[11], f.size);
  int64_t seconds = 0;
  UnixFromDosStamp(f.stamp, seconds);
  Put32(&h[15], uint32_t(seconds));
  h[19] = 0x20;
  h[20] = 2;
  h[23] = hostNames ? 'w' : 'M';
  // "SUB\DIR\A.TXT" gives the file "A.TXT" and the directories "SUB", FFh, "DIR", FFh; the last
  // separator is kept.
  const size_t cut = name.find_last_of('\\');
  std::string file = cut == std::string::npos ? name : name.substr(cut + 1), dirs;
  if (cut != std::string::npos) {
    dirs = name.substr(0, cut + 1);
    for (char& c : dirs)
      if (c == '\\') c = '\xff';
  }
  std::vector<std::pair<uint8_t, std::string>> extensions = {{0x01, file}};
  if (!dirs.empty()) extensions.push_back({0x02, dirs});
  // The mask keeps the read-only, hidden, system and archive bits. The braces make a string of two
  // characters, so the zero is stored as the high byte of the attributes.
  extensions.push_back({0x40, std::string{char(f.attr & 0x27), 0}});
  // Every size stands before its extension and counts the type byte, the data and the two bytes of
  // the next size: "A.TXT" gives 3 + 5 = 8. A size of 0 ends the chain.
  Put16(h, uint16_t(3 + extensions[0].second.size()));
  for (size_t i = 0; i < extensions.size(); ++i) {
    h.push_back(extensions[i].first);
    h.insert(h.end(), extensions[i].second.begin(), extensions[i].second.end());
    Put16(h, i + 1 < extensions.size() ? uint16_t(3 + extensions[i + 1].second.size()) : 0);
  }
  // A header whose size ends in a zero byte would read as the end of the
  // archive: a byte more.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  // The total size can be set only now that no more bytes are added; 300 is stored as 2C 01.
  h[0] = uint8_t(h.size());
  h[1] = uint8_t(h.size() >> 8);
  return h;
}

// Writes one file as a level-2 member: -lh5-, or -lh0- when packing does
// not make it smaller.
bool WriteMember(ArchiveWriter& out, const FoundFile& f, const std::string& name, bool hostNames, std::string& error) {
  // A directory's name holding FFh would be two in the header, which
  // separates directories with it.
  if (name.find_last_of('\\') != std::string::npos &&
      name.substr(0, name.find_last_of('\\')).find('\xff') != std::string::npos) {
    error = "a directory name holding the byte FFh cannot be stored";
    return false;
  }
  // The header adds 37 bytes to the name, so it stays at 1037 or less, far below what its 16-bit
  // size can hold.
  if (name.size() > 1000) {
    error = "name too long";
    return false;
  }
  // Both positions are needed later: this one to patch the finished header, `dataAt` to drop
  // packed data that brought no gain.
  const uint64_t headerAt = out.Position();
  std::vector<uint8_t> header = Level2Header(f, name, hostNames);
  // This reserves the header's place. Its length must not change from here on, because Patch
  // writes over exactly these bytes. A failure further down leaves half a member behind, which
  // Rewrite discards with the whole temporary file.
  if (!out.Write(header.data(), header.size())) {
    error = out.error();
    return false;
  }
  const uint64_t dataAt = out.Position();
  uint16_t in = 0;
  if (uint16_t rc = OpenForReading(f.full, f.longNames, kOpenRead | kShareDenyWrite, in)) {
    error = "cannot open " + Shown(f.full) + " (" + DosErrorText(rc) + ")";
    return false;
  }
  DosFile input(in);
  std::vector<uint8_t> buf(64 * 1024);
  // True with `got` at 0 means the end of the file; false means that `error` is set.
  auto read = [&](uint32_t& got) {
    uint16_t rc = ReadFile(in, buf.data(), uint32_t(buf.size()), got);
    if (rc == 0) return true;
    error = "cannot read " + Shown(f.full) + " (" + DosErrorText(rc) + ")";
    return false;
  };
  uint32_t got = 0;
  if (!read(got)) return false;
  uint64_t packed = 0, total = 0;
  uint16_t crc = 0;
  bool sinkOk = true;
  // Data that does not pack (packed already, random) is stored without a
  // try at packing the whole file.
  bool stored = got == 0 || (!LooksPackable(buf.data(), got) && (f.size <= got || !WorthPacking(f.full, f.longNames)));
  bool again = false;  // the data is read anew from the start
  if (!stored) {
    // The sink returns false for two reasons, and `sinkOk` tells them apart: it turns false only
    // when writing failed. A file of 10000 bytes stays packed at 9999 and is refused at 10000.
    Lh5Encoder enc([&](const uint8_t* p, size_t n) {
      packed += n;
      if (packed >= f.size) return false;  // no gain: stored instead
      sinkOk = out.Write(p, n);
      return sinkOk;
    });
    bool going = true;
    // The first block was read above, so the loop packs before it reads. The CRC covers the
    // unpacked bytes.
    while (going && got > 0) {
      crc = LzhCrc(crc, buf.data(), got);
      total += got;
      going = enc.Add(buf.data(), got);
      if (going && !read(got)) return false;
    }
    // The last block comes out here and can still reach the size limit, so this result counts as
    // much as those of Add.
    if (going) going = enc.Finish();
    if (!sinkOk) {
      error = out.error();
      return false;
    }
    // The header already holds the size found by the file search; a file that grew or shrank since
    // then would not match it.
    if (going && total != f.size) {
      error = Shown(f.full) + " changed while it was read";
      return false;
    }
    // With write errors dealt with above, a refusal can only mean no gain, and part of the file
    // has been used up by then.
    stored = again = !going;
  }
  if (stored) {
    // Drops what the encoder has written and keeps the header. If packing was never tried, this
    // cuts nothing.
    if (!out.CutTo(dataAt)) {
      error = out.error();
      return false;
    }
    // Without a packing attempt the buffer still holds the first block and the file stands right
    // behind it, so no rewind is needed.
    if (again) {
      uint32_t position = 0;
      SeekFile(in, 0, kSeekStart, position);
      if (!read(got)) return false;
    }
    // The attempt may have run the CRC over part of the data, so it starts again from 0.
    crc = 0;
    packed = 0;
    while (got > 0) {
      crc = LzhCrc(crc, buf.data(), got);
      if (!out.Write(buf.data(), got)) {
        error = out.error();
        return false;
      }
      packed += got;
      if (!read(got)) return false;
    }
    if (packed != f.size) {
      error = Shown(f.full) + " changed while it was read";
      return false;
    }
    // Byte 5 is the digit of the method: "-lh5-" becomes "-lh0-".
    header[5] = '0';
  }
  Put32(&header[7], uint32_t(packed));
  header[21] = uint8_t(crc);
  header[22] = uint8_t(crc >> 8);
  if (!out.Patch(headerAt, header.data(), header.size())) {
    error = out.error();
    return false;
  }
  return true;
}

constexpr const char* kNotLzh = "not an LZH archive, or a damaged one";
constexpr const char* kEndsEarly = "the archive ends early or is damaged";

// Why the members of the archive end where they do: a read that failed, or
// the archive itself.
std::string Damage(const LzhArchive& lzh, const char* damaged) {
  // A failed read is reported first, since it could also make the archive look empty or cut short.
  if (uint16_t rc = lzh.ReadError()) return "cannot read the archive (" + DosErrorText(rc) + ")";
  return lzh.NoMembers() ? kNotLzh : damaged;
}

int List(const std::string& archive, const std::vector<std::string>& patterns, bool paths, bool longNames) {
  LzhArchive lzh;
  std::string error;
  if (!lzh.Open(archive, error)) return Fail(archive + ": " + error, kErrors);
  Print("Listing of archive : " + archive + "\r\n\r\n");
  Print("  Name           Original    Packed  Ratio   Date     Time   Attr Type  CRC\r\n");
  Print("--------------  --------  -------- ------ -------- -------- ---- ----- ----\r\n");
  uint64_t total = 0, packed = 0;
  size_t count = 0;
  for (LzhMember m; lzh.Next(m);) {
    // Directories have no line of their own and do not count in the totals.
    if (m.dir || !MatchesAny(m.name, patterns, longNames)) continue;
    // A name without "/" stays whole: npos + 1 is 0.
    std::string name = paths ? m.name : m.name.substr(m.name.find_last_of('/') + 1);
    // With long names, the names the members are unpacked by.
    if (!longNames) name = UpperAscii(name);
    DosStamp s(m.stamp);
    char line[200];
    // The ratio is packed to original size, so 250 of 1000 shows as 25.0%. An empty member shows
    // 100% instead of dividing by zero.
    std::snprintf(line, sizeof line, "%-14s %9llu %9llu %5.1f%% %02u-%02u-%02u %02u:%02u:%02u %c%c%c%c %s %04X\r\n",
                  Shown(name).c_str(), (unsigned long long)m.size, (unsigned long long)m.packed,
                  m.size ? 100.0 * double(m.packed) / double(m.size) : 100.0, s.year() % 100, s.month(), s.day(),
                  s.hour(), s.minute(), s.second(), m.attr & 0x20 ? 'a' : '-', m.attr & 0x04 ? 's' : '-',
                  m.attr & 0x02 ? 'h' : '-', m.attr & 0x01 ? 'r' : 'w', Shown(m.method).c_str(), m.crc);
    Print(line);
    total += m.size;
    packed += m.packed;
    ++count;
  }
  char line[200];
  std::snprintf(line, sizeof line, "--------------  --------  -------- ------\r\n%4zu files    %9llu %9llu %5.1f%%\r\n",
                count, (unsigned long long)total, (unsigned long long)packed,
                total ? 100.0 * double(packed) / double(total) : 100.0);
  Print(line);
  // Asked only after the loop, so the members that could be read are listed before the damage is
  // reported.
  if (lzh.EndsDamaged()) return Fail(archive + ": " + Damage(lzh, kEndsEarly), kErrors);
  return 0;
}

int Extract(const std::string& archive, const std::string& target, const std::vector<std::string>& patterns, bool paths,
            bool overwrite, bool testOnly, const DriveNames& names) {
  LzhArchive lzh;
  std::string error;
  if (!lzh.Open(archive, error)) return Fail(archive + ": " + error, kErrors);
  Print(std::string(testOnly ? "Testing " : "Extracting from ") + archive + "\r\n");
  Unpacker unpacker({.program = "LHARC",
                     .target = target,
                     .rules = names.longNames ? NameRules::Long : NameRules::Dos,
                     .maxName = names.maxName,
                     .paths = paths,
                     .overwrite = overwrite});
  int result = 0;
  size_t matched = 0;
  for (LzhMember m; lzh.Next(m);) {
    if (!MatchesAny(m.name, patterns, names.longNames)) continue;
    // Refused members count as matched too; "no matching members" is only about the patterns.
    ++matched;
    if (testOnly) {
      if (m.dir || m.link) continue;
      // The data is unpacked and thrown away; an empty text means it decoded without an error.
      std::string e = LzhArchive::Decodes(m.method) ? lzh.Decode([](const uint8_t*, size_t) { return true; })
                                                    : "method " + Shown(m.method) + " is not supported";
      Print("  " + Shown(m.name) + (e.empty() ? "  OK" : "  " + e) + "\r\n");
      if (!e.empty()) result = kErrors;
    } else if (m.climbs) {
      // The refusals come before Directory and File, so a name that climbs out of the target
      // reaches neither.
      unpacker.Refuse(m.name, "leaves the target directory");
    } else if (m.nulInName) {
      unpacker.Refuse(m.name, "its name holds a NUL byte, which no host name can");
    } else if (m.link) {
      unpacker.Refuse(m.name, "a symbolic link (to " + Shown(m.linkTarget) + "), which DOS cannot make");
    } else if (m.dir) {
      unpacker.Directory(m.name);
    } else if (!LzhArchive::Decodes(m.method)) {
      unpacker.Refuse(m.name, "method " + Shown(m.method) + " is not supported");
    } else if (m.size > 0xFFFFFFFFull) {
      // DOS keeps file sizes in 32 bits, so 4294967295 bytes is the most a file can have.
      unpacker.Refuse(m.name, "larger than a DOS file can be");
    } else {
      unpacker.File(m.name, m.stamp, m.attr, "Melted :", ProduceLzhMember, &lzh, m.size == 0);
    }
  }
  if (!testOnly) {
    int outcome = unpacker.Finish();
    result = outcome == 0 ? 0 : outcome == 1 ? kWarning : kErrors;
  }
  // Damage outranks everything else: a damaged archive without a match returns kErrors, not
  // kWarning.
  if (lzh.EndsDamaged()) return Fail(archive + ": " + Damage(lzh, kEndsEarly), kErrors);
  if (matched == 0) return Fail("no matching members", kWarning);
  return result;
}

// Add replaces a member of the same name whatever its date, Update only an older one, and Freshen
// does that but adds no new names.
enum class Change { Add, Update, Freshen, Delete };

// Works in three steps: collect the files and the present members, settle in `keep` and `adding`
// what the new archive will hold, then write it. Until the rename near the end, the old archive is
// only read.
int Rewrite(const std::string& archive, Change change, const std::vector<std::string>& patterns, bool recurse,
            bool paths, bool move, bool hidden) {
  std::vector<FoundFile> files;
  std::string error;
  // With long names the files are stored under their host names.
  const bool longNames = NamesOfDrive(archive).longNames;
  if (change != Change::Delete) {
    // No names given means every file, as "*.*". A pattern without a match is only reported; the
    // others still count.
    for (const std::string& pattern : patterns.empty() ? std::vector<std::string>{"*.*"} : patterns) {
      size_t before = files.size();
      if (!FindFiles(pattern, recurse, hidden, files, error, longNames)) return Fail(error, kErrors);
      if (files.size() == before) Print("LHARC: nothing matches " + pattern + "\r\n");
    }
    // The archive may lie among the files found, as with "*.*" in its own directory, and must not
    // be packed into itself.
    const std::string self = SameFileName(archive, longNames);
    std::erase_if(files, [&](const FoundFile& f) { return f.full == self; });
  } else if (patterns.empty()) {
    return Fail("no members named to delete", kWarning);
  }
  // The members there are now, in order, with where they lie.
  std::vector<LzhMember> members;
  uint8_t attr = 0;
  const uint16_t looked = GetFileAttr(archive, attr);
  // An archive that cannot be looked at is not taken for none.
  if (looked != 0 && looked != kFileNotFound)
    return Fail(archive + ": cannot be read (" + DosErrorText(looked) + ")", kErrors);
  const bool exists = looked == 0;
  if (!exists && change != Change::Add && change != Change::Update)
    return Fail(archive + ": archive not found", kErrors);
  // The reader below lives only inside its block, so the members are copied later through a handle
  // opened for that.
  uint16_t oldHandle = 0;
  DosFile old;
  if (exists) {
    LzhArchive lzh;
    if (!lzh.Open(archive, error)) return Fail(archive + ": " + error, kErrors);
    for (LzhMember m; lzh.Next(m);) members.push_back(std::move(m));
    // Only the members read so far would be carried over, so rewriting a damaged archive would
    // lose the rest.
    if (lzh.EndsDamaged() || lzh.ReadError())
      return Fail(archive + ": " + Damage(lzh, "the archive is damaged") + "; it is left as it is", kErrors);
    if (uint16_t rc = OpenFile(archive, kOpenRead | kShareDenyWrite, oldHandle))
      return Fail(archive + ": cannot open (" + DosErrorText(rc) + ")", kErrors);
    old = DosFile(oldHandle);
  }
  // Host names are told apart by their case, 8.3 names are not.
  auto keyOf = [longNames](std::string n) {
    std::replace(n.begin(), n.end(), '/', '\\');
    return longNames ? n : UpperAscii(n);
  };
  // What each file is called in the archive, and what it replaces (the
  // last member of that name).
  std::unordered_map<std::string, size_t> byName;
  // A later member overwrites the entry of an earlier one with the same key; the earlier one stays
  // in the archive when the last is replaced.
  for (size_t i = 0; i < members.size(); ++i) byName[keyOf(members[i].name)] = i;
  std::vector<std::string> names;
  std::vector<bool> keep(members.size(), true);
  std::vector<FoundFile> adding;
  for (const FoundFile& f : files) {
    std::string name = paths ? f.relative : f.relative.substr(f.relative.find_last_of('\\') + 1);
    auto it = byName.find(keyOf(name));
    long found = it == byName.end() || !keep[it->second] ? -1 : long(it->second);
    if (change == Change::Freshen && found < 0) continue;
    // Equal stamps count as up to date.
    if ((change == Change::Update || change == Change::Freshen) && found >= 0 && members[found].stamp >= f.stamp)
      continue;
    if (found >= 0) keep[found] = false;
    adding.push_back(f);
    names.push_back(name);
  }
  size_t deleted = 0;
  if (change == Change::Delete) {
    // Every matching member goes, duplicates of a name included. With no match this returns before
    // a temporary file is made.
    for (size_t i = 0; i < members.size(); ++i)
      if (MatchesAny(members[i].name, patterns, longNames)) keep[i] = false, ++deleted;
    if (deleted == 0) return Fail("no matching members", kWarning);
  } else if (adding.empty()) {
    Print("LHARC: nothing to add\r\n");
    return 0;
  }
  // The temporary file is made in the archive's own directory, so the final rename stays on one
  // drive. Without a "\" the directory is empty, npos + 1 being 0.
  size_t cut = archive.find_last_of('\\');
  std::string temp;
  uint16_t out = 0;
  if (uint16_t rc = CreateTempFile(archive.substr(0, cut + 1), 0, temp, out))
    return Fail(archive + ": cannot create (" + DosErrorText(rc) + ")", kErrors);
  ArchiveWriter writer(out);
  bool ok = true;
  // Kept members go first, in their old order, and new ones behind them, so a replaced file moves
  // to the end.
  for (size_t i = 0; ok && i < members.size(); ++i) {
    if (!keep[i]) {
      if (change == Change::Delete) Print("  Deleting : " + Shown(members[i].name) + "\r\n");
      continue;
    }
    const LzhMember& m = members[i];
    // Header and data are copied as one run, without unpacking: a header at 100, data at 150 and
    // 400 packed bytes make 450.
    ok = writer.CopyFrom(oldHandle, m.headerStart, uint32_t(m.dataStart - m.headerStart + m.packed));
    if (!ok) error = "cannot copy the members there are";
  }
  for (size_t i = 0; ok && i < adding.size(); ++i) {
    ok = WriteMember(writer, adding[i], names[i], longNames, error);
    if (ok) Print("  Frozen : " + Shown(names[i]) + "\r\n");
    else error = Shown(adding[i].relative) + ": " + error;
  }
  // A zero where the next header size would stand ends the archive.
  const uint8_t endMark = 0;
  // The end of the archive may still be in the writer's buffer, so it must be flushed before the
  // file is closed.
  if (ok && !(writer.Write(&endMark, 1) && writer.Flush())) ok = false, error = writer.error();
  // The new archive's data reaches the disk before it takes the old one's
  // place, by one rename over it: a crash leaves one of them.
  if (ok && exists)
    if (uint16_t rc = CommitFile(out)) ok = false, error = "cannot write (" + DosErrorText(rc) + ")";
  // Closed after a failure too, so that the file can be deleted; an earlier error keeps its text.
  if (uint16_t rc = CloseFile(out); rc != 0 && ok) ok = false, error = "cannot close (" + DosErrorText(rc) + ")";
  // The old archive must not be held open when the new one is renamed over it.
  old.Close();
  if (ok)
    if (uint16_t rc = PutInPlace(temp, archive, exists))
      ok = false, error = "cannot put the new archive in place (" + DosErrorText(rc) + ")";
  if (!ok) {
    DeleteFile(temp);
    return Fail(archive + ": " + error + "; the archive is as it was", kErrors);
  }
  // Reached only with the new archive in place. A file that cannot be deleted is reported, but the
  // result stays 0, since the archive is complete.
  if (move)
    for (const FoundFile& f : adding)
      if (uint16_t rc = f.longNames ? LongDeleteFile(f.full) : DeleteFile(f.full))
        Print("LHARC: cannot delete " + Shown(f.full) + " (" + DosErrorText(rc) + ")\r\n");
  return 0;
}

}  // namespace

int RunLharc(const std::vector<std::string>& args) {
  FlushAtEnd flush;
  Options o;
  std::vector<std::string> words;
  if (std::string unknown; !ParseSwitches<Options>(args, kSwitches, o, words, unknown)) {
    Usage();
    return Fail("unknown switch " + unknown, kWarning);
  }
  const bool recurse = o.recurse, paths = o.paths, overwrite = o.overwrite, hidden = o.hidden;
  // A command is exactly one letter and needs an archive name after it.
  if (words.size() < 2 || words[0].size() != 1) {
    Usage();
    return kWarning;
  }
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 7Fh may have.
  char command = char(std::tolower(static_cast<unsigned char>(words[0][0])));
  std::string archive = ArchiveName(words[1], ".LZH");
  if (archive.empty()) return Fail("bad archive name " + words[1], kWarning);
  std::vector<std::string> rest(words.begin() + 2, words.end());
  // 'm' is an Add that deletes its sources afterwards; 'e' and 'x' differ only in whether the
  // stored directories are used.
  switch (command) {
    case 'a': return Rewrite(archive, Change::Add, rest, recurse, paths, false, hidden);
    case 'u': return Rewrite(archive, Change::Update, rest, recurse, paths, false, hidden);
    case 'm': return Rewrite(archive, Change::Add, rest, recurse, paths, true, hidden);
    case 'f': return Rewrite(archive, Change::Freshen, rest, recurse, paths, false, hidden);
    case 'd': return Rewrite(archive, Change::Delete, rest, false, false, false, hidden);
    case 'l': return List(archive, rest, false, NamesOfDrive(archive).longNames);
    case 'v': return List(archive, rest, true, NamesOfDrive(archive).longNames);
    case 't': return Extract(archive, "", rest, true, false, true, NamesOfDrive(archive));
    case 'e':
    case 'x': {
      std::string target, current;
      std::vector<std::string> patterns;
      if (!TargetDirectory("", current)) return Fail("no current directory", kWarning);
      const bool longNames = NamesOfDrive(current).longNames;
      for (const std::string& w : rest) {
        bool isDir = w.back() == '\\' || w.back() == '/' || w.back() == ':' || IsDirectory(w, longNames);
        if (target.empty() && isDir) {
          if (!TargetDirectory(w, target, longNames)) return Fail("bad target " + w, kWarning);
        } else {
          patterns.push_back(w);
        }
      }
      if (target.empty()) target = current;
      // Asked again because the target may be on another drive than the current directory, with
      // other rules for names.
      const DriveNames names = NamesOfDrive(target);
      if (std::string why = TargetMissing(target, names.longNames); !why.empty()) return Fail(why, kWarning);
      return Extract(archive, target, patterns, command == 'x', overwrite, false, names);
    }
    default: Usage(); return Fail("unknown command " + words[0], kWarning);
  }
}

}  // namespace pc::archivers
