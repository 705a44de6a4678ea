/*
 * Runs the LHARC command line on LZH archives: the arguments are split into switches and words,
 * and the command letter leads to listing, extracting or rewriting. Listing and extracting step
 * through the members in order and report damage after the last one they could read. Changes are
 * not made inside the old archive: a new one is written to a temporary file, with kept members
 * copied as they are and new ones packed behind them, and it takes the archive's name only when
 * complete. The result is an exit code: 0, 1 for a warning or 2 for an error.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "pc/archivers/dos_io.h"
#include "pc/archivers/lh5_encoder.h"
#include "pc/archivers/lzh_read.h"
#include "pc/archivers/programs.h"
#include "pc/archivers/unpack.h"
#include "pc/archivers/zip_common.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/paths.h"
#include "pc/internal/ascii_case.h"

namespace pc::archivers {

namespace {

void Usage() {
  Print("Usage: LHARC command [/switch] archive[.LZH] [target\\] [file...]\r\n"
        "  a  add files            u  add new and newer files   m  add, then delete the files\r\n"
        "  f  freshen members      d  delete members\r\n"
        "  e  extract (names only) x  extract with directories\r\n"
        "  l  list   v  list with paths   t  test\r\n"
        "  /r  recurse into directories   /x  store directory names   /o  overwrite\r\n");
}

// Hands `code` back so that a caller can print and leave in one return statement.
int Fail(const std::string& text, int code) {
  Print("LHARC: " + text + "\r\n");
  return code;
}

// Low byte first, as the LZH header wants it: 1234h is stored as 34 12 00 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// 1 is for a command line that makes no sense or matches nothing, 2 for an archive or file that
// could not be read or written.
constexpr int kWarning = 1, kErrors = 2;

// The new archive, written through a buffer of its own: a member's header
// is filled in once its data is packed, in the buffer while it is still
// there, so a small file costs no seek and no second write.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(uint16_t handle) : handle_(handle) {}
  // `base_` counts the bytes already in the file, and the buffer follows directly behind them.
  // Between successful calls the DOS file position stands at `base_`; Patch and CutTo compute
  // their relative seeks from that.
  uint64_t Position() const { return base_ + buf_.size(); }
  // False means that a flush failed; text for it is in error().
  bool Write(const uint8_t* p, size_t n) {
    buf_.insert(buf_.end(), p, p + n);
    return buf_.size() < kChunk || Flush();
  }
  // Puts `n` bytes at `at`, which is below Position().
  bool Patch(uint64_t at, const uint8_t* p, size_t n) {
    // Flush empties the whole buffer, so a header added by one Write lies either entirely in the
    // buffer or entirely in the file, and this one comparison is enough.
    if (at >= base_) {
      std::memcpy(buf_.data() + (at - base_), p, n);
      return true;
    }
    // Flush moves `base_`, so it must come before the distance is computed. With `base_` at
    // 2,000,000 after it, 34 bytes at 0 take a seek of -2,000,000 and then one of +1,999,966 back
    // to the end.
    if (!Flush() || !Seek(int64_t(at) - int64_t(base_))) return false;
    bool ok = WriteAll(handle_, p, n, error_);
    return Seek(int64_t(base_) - int64_t(at + n)) && ok;
  }
  // Drops everything from `at` on.
  bool CutTo(uint64_t at) {
    if (at >= base_) {
      buf_.resize(at - base_);
      return true;
    }
    // Everything in the buffer lies behind `at` and is dropped. The part already in the file is
    // cut by a DOS write of no bytes, which ends the file at its current position.
    buf_.clear();
    uint32_t done = 0;
    if (!Seek(int64_t(at) - int64_t(base_)) || WriteFile(handle_, nullptr, 0, done) != 0) return false;
    base_ = at;
    return true;
  }
  // `length` bytes of the file `from` at `start`, as they are.
  bool CopyFrom(uint16_t from, uint32_t start, uint32_t length) {
    uint32_t position = 0;
    // The copy goes straight to the handle, so buffered bytes must be in the file first or they
    // would land behind it.
    if (!Flush() || SeekFile(from, int32_t(start), kSeekStart, position) != 0) return false;
    while (length > 0) {
      // The host moves the bytes where it can; the rest passes through memory.
      uint32_t moved = 0;
      CopyFileData(from, handle_, length, moved);
      base_ += moved;
      length -= moved;
      if (length == 0) break;
      std::vector<uint8_t> buf(std::min<uint32_t>(length, 64 * 1024));
      uint32_t got = 0;
      // A read of 0 bytes means the source ended before `length` was reached; that is a failure,
      // as the copied member would be short.
      if (ReadFile(from, buf.data(), uint32_t(buf.size()), got) != 0 || got == 0) return false;
      if (!WriteAll(handle_, buf.data(), got, error_)) return false;
      base_ += got;
      length -= got;
    }
    return true;
  }
  // The buffer is emptied and `base_` moved only after the write succeeded.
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
  // SeekFile takes a signed 32-bit distance, so a longer one is covered in steps: 3,000,000,000
  // becomes 2,147,483,647 and then 852,516,353.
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
  uint64_t base_ = 0;
  std::vector<uint8_t> buf_;
  // Stands until WriteAll puts in a message of its own, so a failure that sets no text still has
  // one to show.
  std::string error_ = "disk full";
};

// Writes one file as a level-0 member: -lh5-, or -lh0- when packing does
// not make it smaller.
bool WriteMember(ArchiveWriter& out, const FoundFile& f, const std::string& name, std::string& error) {
  // The header's size is stored in one byte as 22 plus the name's length; 230 gives 252, which
  // still fits in 255.
  if (name.size() > 230) {
    error = "name too long";
    return false;
  }
  const uint64_t headerAt = out.Position();
  // 22 fixed bytes, the name, and 2 bytes for the CRC. The first byte counts what follows the
  // first two, hence 22 and not 24.
  std::vector<uint8_t> header(24 + name.size(), 0);
  header[0] = uint8_t(22 + name.size());
  std::memcpy(&header[2], "-lh5-", 5);
  Put32(&header[11], f.size);
  Put32(&header[15], f.stamp);
  // Keeps the read-only, hidden, system and archive bits; volume and directory bits do not belong
  // to a file.
  header[19] = f.attr & 0x27;
  header[20] = 0;
  header[21] = uint8_t(name.size());
  std::memcpy(&header[22], name.data(), name.size());
  // Packed size, CRC and checksum are not known yet. This copy holds their place until Patch
  // writes the finished header over it.
  if (!out.Write(header.data(), header.size())) {
    error = out.error();
    return false;
  }
  const uint64_t dataAt = out.Position();
  uint16_t in = 0;
  if (uint16_t rc = OpenFile(f.full, kOpenRead | kShareDenyWrite, in)) {
    error = "cannot open " + f.full + " (" + DosErrorText(rc) + ")";
    return false;
  }
  DosFile input(in);
  std::vector<uint8_t> buf(64 * 1024);
  auto read = [&](uint32_t& got) {
    uint16_t rc = ReadFile(in, buf.data(), uint32_t(buf.size()), got);
    if (rc == 0) return true;
    error = "cannot read " + f.full + " (" + DosErrorText(rc) + ")";
    return false;
  };
  // The first block serves twice: as the sample for the packing test and as the start of the data.
  uint32_t got = 0;
  if (!read(got)) return false;
  uint64_t packed = 0, total = 0;
  uint16_t crc = 0;
  bool sinkOk = true;
  // Data that does not pack (packed already, random) is stored without a
  // try at packing the whole file.
  bool stored = got == 0 || (!LooksPackable(buf.data(), got) && (f.size <= got || !WorthPacking(f.full)));
  bool again = false;  // the data is read anew from the start
  if (!stored) {
    // The sink returns false for two reasons, and `sinkOk` tells them apart: it stays true when
    // packing gave no gain and turns false when writing failed. For a file of 1000 bytes, the
    // piece that brings `packed` to 1000 or more is not written.
    Lh5Encoder enc([&](const uint8_t* p, size_t n) {
      packed += n;
      if (packed >= f.size) return false;  // no gain: stored instead
      sinkOk = out.Write(p, n);
      return sinkOk;
    });
    bool going = true;
    while (going && got > 0) {
      crc = LzhCrc(crc, buf.data(), got);
      total += got;
      going = enc.Add(buf.data(), got);
      if (going && !read(got)) return false;
    }
    if (going) going = enc.Finish();
    if (!sinkOk) {
      error = out.error();
      return false;
    }
    // The header already carries the size from the directory listing, so a file that grew or
    // shrank since then cannot be stored under it.
    if (going && total != f.size) {
      error = f.full + " changed while it was read";
      return false;
    }
    // Packing that was broken off has used up part of the input, so storing must read the file
    // from its start again.
    stored = again = !going;
  }
  if (stored) {
    // Removes whatever packed bytes were written before packing was given up; the header before
    // `dataAt` stays.
    if (!out.CutTo(dataAt)) {
      error = out.error();
      return false;
    }
    // When packing was not tried, the buffer still holds the first block and the file stands right
    // behind it, so reading simply goes on.
    if (again) {
      uint32_t position = 0;
      SeekFile(in, 0, kSeekStart, position);
      if (!read(got)) return false;
    }
    // Both may hold values from the broken-off packing, which covered only part of the file.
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
      error = f.full + " changed while it was read";
      return false;
    }
    // Changes the method in the header from "-lh5-" to "-lh0-", which means stored.
    header[5] = '0';
  }
  Put32(&header[7], uint32_t(packed));
  header[22 + name.size()] = uint8_t(crc);
  header[23 + name.size()] = uint8_t(crc >> 8);
  // The checksum covers the bytes from the third on, the CRC and packed size among them, so it has
  // to be computed last.
  uint8_t sum = 0;
  for (size_t i = 2; i < header.size(); ++i) sum = uint8_t(sum + header[i]);
  header[1] = sum;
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
  // A failed read comes first, because the archive may be sound and the disk at fault.
  if (uint16_t rc = lzh.ReadError()) return "cannot read the archive (" + DosErrorText(rc) + ")";
  return lzh.NoMembers() ? kNotLzh : damaged;
}

// `paths` chooses between the whole member name and its last component. Directories are left out
// of the rows and totals.
int List(const std::string& archive, const std::vector<std::string>& patterns, bool paths) {
  LzhArchive lzh;
  std::string error;
  if (!lzh.Open(archive, error)) return Fail(archive + ": " + error, kErrors);
  Print("Listing of archive : " + archive + "\r\n\r\n");
  Print("  Name           Original    Packed  Ratio   Date     Time   Attr Type  CRC\r\n");
  Print("--------------  --------  -------- ------ -------- -------- ---- ----- ----\r\n");
  uint64_t total = 0, packed = 0;
  size_t count = 0;
  for (LzhMember m; lzh.Next(m);) {
    if (m.dir || !MatchesAny(m.name, patterns)) continue;
    // Without a "/" find_last_of gives npos, and adding 1 wraps to 0, so the whole name is kept.
    std::string name = internal::UpperAscii(paths ? m.name : m.name.substr(m.name.find_last_of('/') + 1));
    DosStamp s(m.stamp);
    char line[200];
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
  std::snprintf(line, sizeof line,
                "--------------  --------  -------- ------\r\n%4zu files    %9llu %9llu %5.1f%%\r\n", count,
                (unsigned long long)total, (unsigned long long)packed,
                total ? 100.0 * double(packed) / double(total) : 100.0);
  Print(line);
  // Checked after the loop, so the members in front of the damage are still listed and the exit
  // code tells of the rest.
  if (lzh.EndsDamaged()) return Fail(archive + ": " + Damage(lzh, kEndsEarly), kErrors);
  return 0;
}

// With `testOnly` the members are decoded and the output thrown away, so no file is written and
// `target` is not used for one. Otherwise the Unpacker gets each matching member, including those
// to be refused, and its Finish gives the outcome.
int Extract(const std::string& archive, const std::string& target, const std::vector<std::string>& patterns,
            bool paths, bool overwrite, bool testOnly) {
  LzhArchive lzh;
  std::string error;
  if (!lzh.Open(archive, error)) return Fail(archive + ": " + error, kErrors);
  Print(std::string(testOnly ? "Testing " : "Extracting from ") + archive + "\r\n");
  Unpacker unpacker({.program = "LHARC", .target = target, .paths = paths, .overwrite = overwrite});
  int result = 0;
  size_t matched = 0;
  for (LzhMember m; lzh.Next(m);) {
    if (!MatchesAny(m.name, patterns)) continue;
    ++matched;
    if (testOnly) {
      if (m.dir || m.link) continue;
      std::string e = LzhArchive::Decodes(m.method) ? lzh.Decode([](const uint8_t*, size_t) { return true; })
                                                    : "method " + Shown(m.method) + " is not supported";
      Print("  " + Shown(m.name) + (e.empty() ? "  OK" : "  " + e) + "\r\n");
      if (!e.empty()) result = kErrors;
    } else if (m.link) {
      unpacker.Refuse(m.name, "a symbolic link (to " + Shown(m.linkTarget) + "), which DOS cannot make");
    } else if (m.dir) {
      unpacker.Directory(m.name);
    } else if (!LzhArchive::Decodes(m.method)) {
      unpacker.Refuse(m.name, "method " + Shown(m.method) + " is not supported");
    } else if (m.size > 0xFFFFFFFFull) {
      // DOS keeps file sizes in 32 bits.
      unpacker.Refuse(m.name, "larger than a DOS file can be");
    } else {
      unpacker.File(m.name, m.stamp, m.attr, "Melted :", ProduceLzhMember, &lzh, m.size == 0);
    }
  }
  if (!testOnly) {
    int outcome = unpacker.Finish();
    result = outcome == 0 ? 0 : outcome == 1 ? kWarning : kErrors;
  }
  // Damage goes before "no matching members": the member asked for may lie in the part that could
  // not be read.
  if (lzh.EndsDamaged()) return Fail(archive + ": " + Damage(lzh, kEndsEarly), kErrors);
  if (matched == 0) return Fail("no matching members", kWarning);
  return result;
}

enum class Change { Add, Update, Freshen, Delete };

// Works in stages: find the files, read the member list, decide what stays and what is added,
// write the new archive, put it in place. Until that last stage the old archive is only read, so
// any earlier failure leaves it as it was.
int Rewrite(const std::string& archive, Change change, const std::vector<std::string>& patterns, bool recurse,
            bool paths, bool move) {
  std::vector<FoundFile> files;
  std::string error;
  if (change != Change::Delete) {
    for (const std::string& pattern : patterns.empty() ? std::vector<std::string>{"*.*"} : patterns) {
      size_t before = files.size();
      if (!FindFiles(pattern, recurse, false, files, error)) return Fail(error, kErrors);
      if (files.size() == before) Print("LHARC: nothing matches " + pattern + "\r\n");
    }
    // "*.*" in the archive's own directory finds the archive too, and it must not be packed into
    // itself.
    std::erase_if(files, [&](const FoundFile& f) { return f.full == archive; });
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
  uint16_t oldHandle = 0;
  DosFile old;
  if (exists) {
    LzhArchive lzh;
    if (!lzh.Open(archive, error)) return Fail(archive + ": " + error, kErrors);
    for (LzhMember m; lzh.Next(m);) members.push_back(std::move(m));
    // Members behind the damage are not in the list, so a rewritten archive would lose them. Hence
    // the refusal.
    if (lzh.EndsDamaged() || lzh.ReadError())
      return Fail(archive + ": " + Damage(lzh, "the archive is damaged") + "; it is left as it is", kErrors);
    if (uint16_t rc = OpenFile(archive, kOpenRead | kShareDenyWrite, oldHandle))
      return Fail(archive + ": cannot open (" + DosErrorText(rc) + ")", kErrors);
    old = DosFile(oldHandle);
  }
  // Member names use "/" and FoundFile uses "\"; both sides need one form to be compared.
  auto upperName = [](std::string n) {
    std::replace(n.begin(), n.end(), '/', '\\');
    return internal::UpperAscii(n);
  };
  // What each file is called in the archive, and what it replaces (the
  // last member of that name).
  std::unordered_map<std::string, size_t> byName;
  for (size_t i = 0; i < members.size(); ++i) byName[upperName(members[i].name)] = i;
  std::vector<std::string> names;
  std::vector<bool> keep(members.size(), true);
  std::vector<FoundFile> adding;
  for (const FoundFile& f : files) {
    std::string name = paths ? f.relative : f.relative.substr(f.relative.find_last_of('\\') + 1);
    auto it = byName.find(name);
    // A member that an earlier file has already replaced counts as not found. Without /x,
    // SUB1\A.TXT and SUB2\A.TXT are both called A.TXT: with the add command the first takes the
    // old member's place and the second is added beside it.
    long found = it == byName.end() || !keep[it->second] ? -1 : long(it->second);
    if (change == Change::Freshen && found < 0) continue;
    // DOS stamps have the year in the highest bits and the seconds in the lowest, so comparing
    // them as numbers compares times. An equal stamp is not newer, and the member stays.
    if ((change == Change::Update || change == Change::Freshen) && found >= 0 && members[found].stamp >= f.stamp)
      continue;
    if (found >= 0) keep[found] = false;
    adding.push_back(f);
    names.push_back(name);
  }
  size_t deleted = 0;
  if (change == Change::Delete) {
    for (size_t i = 0; i < members.size(); ++i)
      if (MatchesAny(members[i].name, patterns)) keep[i] = false, ++deleted;
    if (deleted == 0) return Fail("no matching members", kWarning);
  } else if (adding.empty()) {
    Print("LHARC: nothing to add\r\n");
    return 0;
  }
  // The temporary file is made in the archive's own directory, so that a rename on the same drive
  // can put it in place.
  size_t cut = archive.find_last_of('\\');
  std::string temp;
  uint16_t out = 0;
  if (uint16_t rc = CreateTempFile(archive.substr(0, cut + 1), 0, temp, out))
    return Fail(archive + ": cannot create (" + DosErrorText(rc) + ")", kErrors);
  ArchiveWriter writer(out);
  bool ok = true;
  for (size_t i = 0; ok && i < members.size(); ++i) {
    if (!keep[i]) {
      if (change == Change::Delete) Print("  Deleting : " + Shown(members[i].name) + "\r\n");
      continue;
    }
    const LzhMember& m = members[i];
    // Header and data are copied together without unpacking: with the header at 100, the data at
    // 134 and 500 packed bytes, 534 bytes are taken.
    ok = writer.CopyFrom(oldHandle, m.headerStart, uint32_t(m.dataStart - m.headerStart + m.packed));
    if (!ok) error = "cannot copy the members there are";
  }
  for (size_t i = 0; ok && i < adding.size(); ++i) {
    ok = WriteMember(writer, adding[i], names[i], error);
    if (ok) Print("  Frozen : " + names[i] + "\r\n");
  }
  // A zero where the next header's size would stand marks the end of the archive.
  const uint8_t endMark = 0;
  if (ok && !(writer.Write(&endMark, 1) && writer.Flush())) ok = false, error = writer.error();
  // The new archive's data reaches the disk before it takes the old one's
  // place, by one rename over it: a crash leaves one of them.
  if (ok && exists)
    if (uint16_t rc = CommitFile(out)) ok = false, error = "cannot write (" + DosErrorText(rc) + ")";
  if (uint16_t rc = CloseFile(out); rc != 0 && ok) ok = false, error = "cannot close (" + DosErrorText(rc) + ")";
  // This handle denies writing to the old archive, so it is given up before the new one takes its
  // name.
  old.Close();
  if (ok)
    if (uint16_t rc = PutInPlace(temp, archive, exists))
      ok = false, error = "cannot put the new archive in place (" + DosErrorText(rc) + ")";
  if (!ok) {
    DeleteFile(temp);
    return Fail(archive + ": " + error + "; the archive is as it was", kErrors);
  }
  // Reached only with the new archive in place, so no source file goes before its packed copy is
  // there. A file that cannot be deleted is reported but does not change the exit code.
  if (move)
    for (const FoundFile& f : adding)
      if (DeleteFile(f.full) != 0) Print("LHARC: cannot delete " + f.full + "\r\n");
  return 0;
}

}  // namespace

int RunLharc(const std::vector<std::string>& args) {
  // Print only gathers text, so this object's destructor sends out the rest on every return below.
  struct Flush {
    ~Flush() { FlushOutput(); }
  } flush;
  bool recurse = false, paths = false, overwrite = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) {
      words.push_back(arg);
      continue;
    }
    // Letters may be joined: "/rx" sets both `recurse` and `paths`.
    for (size_t i = 1; i < arg.size(); ++i) {
      switch (std::tolower(static_cast<unsigned char>(arg[i]))) {
        case 'r': recurse = true; break;
        case 'x': paths = true; break;
        case 'o': overwrite = true; break;
        case 'm': break;  // no questions asked: an existing file is asked about only
        case '+': case '-': break;
        default:
          Usage();
          return Fail("unknown switch " + arg, kWarning);
      }
    }
  }
  if (words.size() < 2 || words[0].size() != 1) {
    Usage();
    return kWarning;
  }
  char command = char(std::tolower(static_cast<unsigned char>(words[0][0])));
  std::string archive = ArchiveName(words[1], ".LZH");
  if (archive.empty()) return Fail("bad archive name " + words[1], kWarning);
  std::vector<std::string> rest(words.begin() + 2, words.end());
  switch (command) {
    case 'a': return Rewrite(archive, Change::Add, rest, recurse, paths, false);
    case 'u': return Rewrite(archive, Change::Update, rest, recurse, paths, false);
    // Moving is adding with the files deleted afterwards.
    case 'm': return Rewrite(archive, Change::Add, rest, recurse, paths, true);
    case 'f': return Rewrite(archive, Change::Freshen, rest, recurse, paths, false);
    case 'd': return Rewrite(archive, Change::Delete, rest, false, false, false);
    case 'l': return List(archive, rest, false);
    case 'v': return List(archive, rest, true);
    case 't': return Extract(archive, "", rest, true, false, true);
    case 'e':
    case 'x': {
      std::string target;
      std::vector<std::string> patterns;
      for (const std::string& w : rest) {
        uint8_t attr = 0;
        bool isDir = w.back() == '\\' || w.back() == '/' || w.back() == ':' ||
                     (GetFileAttr(w, attr) == 0 && (attr & FileAttr::kDirectory));
        // The first word that names a directory becomes the target; the other words, a second
        // directory included, are member patterns.
        if (target.empty() && isDir) {
          if (!TargetDirectory(w, target)) return Fail("bad target " + w, kWarning);
        } else {
          patterns.push_back(w);
        }
      }
      if (target.empty() && !TargetDirectory("", target)) return Fail("no current directory", kWarning);
      // The target itself must exist already; a missing one ends the command before the archive is
      // opened.
      if (std::string why = TargetMissing(target); !why.empty()) return Fail(why, kWarning);
      return Extract(archive, target, patterns, command == 'x', overwrite, false);
    }
    default:
      Usage();
      return Fail("unknown command " + words[0], kWarning);
  }
}

}  // namespace pc::archivers
