/*
 * Runs the LHARC command line: it lists, tests, extracts and rewrites LZH archives. RunLharc sorts
 * switches from words and picks List, Extract or Rewrite. Reading goes through Reader, which lets
 * the lha library work on a DOS handle, and Describe, which turns a library header into a Member.
 * Rewrite does not edit in place: it copies the kept byte ranges found by MemberSpans and the new
 * members from WriteMember into a temporary file, which then takes the archive's name. Results are
 * 0 for success, 1 for something skipped, unmatched or wrongly asked for, and 2 for errors.
 */
#include <lha_decoder.h>
#include <lha_input_stream.h>
#include <lha_reader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/archivers/dos_io.h"
#include "pc/archivers/lh5_encoder.h"
#include "pc/archivers/programs.h"
#include "pc/archivers/zip_common.h"
#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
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

int Fail(const std::string& text, int code) {
  Print("LHARC: " + text + "\r\n");
  return code;
}

uint32_t Le32(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The archive read through DOS, for the library's reader.
struct Stream {
  uint16_t handle = 0;
  // Kept in step with the DOS file position, since StreamSkip works out its target from it.
  uint64_t at = 0;
};

int StreamRead(void* h, void* buf, size_t len) {
  auto& s = *static_cast<Stream*>(h);
  uint32_t done = 0;
  // -1 tells the library of an error; 0 bytes read is the end of the file.
  if (ReadFile(s.handle, buf, uint32_t(len), done) != 0) return -1;
  s.at += done;
  return int(done);
}

int StreamSkip(void* h, size_t bytes) {
  auto& s = *static_cast<Stream*>(h);
  uint32_t position = 0, end = 0;
  if (SeekFile(s.handle, 0, kSeekEnd, end) != 0) return 0;
  // DOS lets a seek go past the end, so a skip over data that is not there has to be refused here.
  if (s.at + bytes > end) return 0;
  s.at += bytes;
  return SeekFile(s.handle, int32_t(s.at), kSeekStart, position) == 0;
}

// The handle belongs to Reader, which closes it in its destructor.
void StreamClose(void*) {}

const LHAInputStreamType kStreamType = {StreamRead, StreamSkip, StreamClose};

// One member as the listing and the extraction see it.
struct Member {
  std::string name;  // path and file name, "/" separated, as stored
  std::string method;
  uint64_t size = 0, packed = 0;
  uint32_t stamp = 0;
  uint8_t attr = FileAttr::kArchive;
  uint16_t crc = 0;
  bool dir = false;
};

// Copies what is needed out of the library's header, so a Member stays usable after the next call
// of Next.
Member Describe(const LHAFileHeader* h) {
  Member m;
  m.name = std::string(h->path ? h->path : "") + (h->filename ? h->filename : "");
  // Level 0 and 1 headers have the name length at offset 21 and the name from 22; the length is
  // checked against the raw data before it is used.
  if (h->header_level <= 1 && h->raw_data && h->raw_data_len >= 22 && 22u + h->raw_data[21] <= h->raw_data_len) {
    // The name as stored, not as the library tidied it: a name that would
    // leave the target is refused, not quietly shortened.
    m.name.assign(reinterpret_cast<const char*>(h->raw_data) + 22, h->raw_data[21]);
    if (h->header_level == 1 && h->path) m.name = h->path + m.name;  // its directory in an extended header
    // Backslash and 0xFF both serve as separators in these headers; List cuts names at "/", and
    // Rewrite turns "/" into a backslash to compare them.
    for (char& c : m.name)
      if (c == '\\' || c == '\xff') c = '/';
  }
  m.method.assign(h->compress_method, strnlen(h->compress_method, 5));
  m.size = h->length;
  m.packed = h->compressed_length;
  m.crc = h->crc;
  m.dir = m.method == LHA_COMPRESS_TYPE_DIR;
  if (h->header_level <= 1 && h->raw_data && h->raw_data_len >= 21) {
    m.stamp = Le32(h->raw_data + 15);
    // Offset 19 is a DOS attribute byte in level 0 and in level 1 from MS-DOS; 0x27 keeps the
    // read-only, hidden, system and archive bits. Other members keep the default archive bit.
    if (h->header_level == 0 || h->os_type == LHA_OS_TYPE_MSDOS) m.attr = h->raw_data[19] & 0x27;
  } else {
    m.stamp = DosStampFromUnix(h->timestamp);
  }
  return m;
}

// Control characters in a stored name would act on the screen, so they are shown as "?".
std::string Shown(std::string_view name) {
  std::string out;
  for (unsigned char c : name) out += c < 0x20 || c == 0x7F ? '?' : char(c);
  return out;
}

// The archive open for the library's reader.
class Reader {
 public:
  bool Open(const std::string& path, std::string& error) {
    if (OpenFile(path, kOpenRead | kShareDenyWrite, stream_.handle) != 0) {
      error = "archive not found";
      return false;
    }
    // Set at once, so the destructor closes the handle also when the library calls below fail.
    open_ = true;
    input_ = lha_input_stream_new(&kStreamType, &stream_);
    reader_ = input_ ? lha_reader_new(input_) : nullptr;
    if (!reader_) {
      error = "out of memory";
      return false;
    }
    // With this policy each stored header, directories included, comes once and in file order;
    // Rewrite needs that to pair members with spans.
    lha_reader_set_dir_policy(reader_, LHA_READER_DIR_PLAIN);
    return true;
  }
  ~Reader() {
    if (reader_) lha_reader_free(reader_);
    if (input_) lha_input_stream_free(input_);
    if (open_) CloseFile(stream_.handle);
  }
  const LHAFileHeader* Next() { return lha_reader_next_file(reader_); }
  // Decodes the current member into `handle` (0xFFFF: only checked).
  bool Extract(const Member& m, uint16_t handle, std::string& error) {
    // Works on the member the last Next returned, so it has to run before Next is called again.
    std::vector<uint8_t> buf(64 * 1024);
    uint64_t total = 0;
    uint16_t crc = 0;
    for (;;) {
      size_t n = lha_reader_read(reader_, buf.data(), buf.size());
      if (n == 0) break;
      crc = LzhCrc(crc, buf.data(), n);
      total += n;
      if (handle != 0xFFFF) {
        uint32_t done = 0;
        if (WriteFile(handle, buf.data(), uint32_t(n), done) != 0 || done != n) {
          error = "disk full";
          return false;
        }
      }
    }
    // The length is checked before the CRC, as a short member then gets a message that says how
    // much of it came out.
    if (total != m.size) {
      error = "damaged: " + std::to_string(total) + " of " + std::to_string(m.size) + " bytes";
      return false;
    }
    if (crc != m.crc) {
      error = "CRC error, the member is damaged";
      return false;
    }
    return true;
  }

 private:
  Stream stream_;
  bool open_ = false;
  LHAInputStream* input_ = nullptr;
  LHAReader* reader_ = nullptr;
};

bool Supported(const std::string& method) {
  return method.size() == 5 && method.compare(0, 3, "-lh") == 0 && method[4] == '-' &&
         ((method[3] >= '0' && method[3] <= '7') || method[3] == 'd');
}

// Where each member lies in the file, from its own headers (levels 0 to 2),
// for copying members unchanged into a new archive.
struct Span {
  uint32_t start = 0, length = 0;
};

// Walks from header to header without decoding. The end is a first byte of 0 or the end of the
// file; a break in the chain gives false, with the spans found up to there.
bool MemberSpans(uint16_t handle, std::vector<Span>& spans) {
  uint32_t at = 0, end = 0, position = 0;
  SeekFile(handle, 0, kSeekEnd, end);
  for (;;) {
    uint8_t h[24] = {};
    uint32_t done = 0;
    SeekFile(handle, int32_t(at), kSeekStart, position);
    if (ReadFile(handle, h, sizeof h, done) != 0) return false;
    if (done == 0 || h[0] == 0) return true;
    if (done < 22) return false;
    // The packed size is at offset 7. In levels 0 and 1 the first byte counts the header without
    // itself and the checksum byte, hence the 2.
    uint32_t packed = Le32(h + 7), header = 0;
    switch (h[20]) {
      case 0: case 1: header = uint32_t(h[0]) + 2; break;
      case 2: header = Le16(h); break;
      default: return false;
    }
    // Level 2 counts its extended headers in the header length, level 1 in
    // the packed size.
    uint64_t length = uint64_t(header) + packed;
    // Added in 64 bits, so a huge stored size cannot wrap around and pass. The first byte was not
    // 0, so each turn moves on and the loop ends.
    if (at + length > end) return false;
    spans.push_back({at, uint32_t(length)});
    at += uint32_t(length);
  }
}

// True when the members' headers do not lead, one after the other, to the
// end of the file: a cut archive, or a size that points past its end.
bool Damaged(const std::string& archive) {
  uint16_t handle = 0;
  if (OpenFile(archive, kOpenRead | kShareDenyWrite, handle) != 0) return true;
  DosFile file(handle);
  std::vector<Span> spans;
  return !MemberSpans(handle, spans);
}

bool CopyBytes(uint16_t from, uint32_t start, uint32_t length, uint16_t to) {
  uint32_t position = 0;
  if (SeekFile(from, int32_t(start), kSeekStart, position) != 0) return false;
  std::vector<uint8_t> buf(64 * 1024);
  while (length > 0) {
    uint32_t want = std::min<uint32_t>(length, uint32_t(buf.size())), done = 0, wrote = 0;
    // A short read means the range ends past the file, so it fails like an error. 150000 bytes go
    // in pieces of 65536, 65536 and 18928.
    if (ReadFile(from, buf.data(), want, done) != 0 || done != want) return false;
    if (WriteFile(to, buf.data(), done, wrote) != 0 || wrote != done) return false;
    length -= done;
  }
  return true;
}

// Writes one file as a level-0 member: -lh5-, or -lh0- when packing does
// not make it smaller.
bool WriteMember(uint16_t out, const FoundFile& f, const std::string& name, std::string& error) {
  // The length byte of the header holds 22 plus the name length and cannot exceed 255; 230 gives
  // 252.
  if (name.size() > 230) {
    error = "name too long";
    return false;
  }
  uint32_t headerAt = 0, position = 0;
  SeekFile(out, 0, kSeekCurrent, headerAt);
  std::vector<uint8_t> header(24 + name.size(), 0);
  // For READ.ME this is 22 + 7 = 29, while the header has 31 bytes: the length byte and the
  // checksum are not counted.
  header[0] = uint8_t(22 + name.size());
  std::memcpy(&header[2], "-lh5-", 5);
  Put32(&header[11], f.size);
  Put32(&header[15], f.stamp);
  header[19] = f.attr & 0x27;
  header[20] = 0;
  header[21] = uint8_t(name.size());
  std::memcpy(&header[22], name.data(), name.size());
  uint32_t done = 0;
  // This first write only reserves the place; packed size, CRC and checksum are known at the end,
  // when the header is written again.
  if (WriteFile(out, header.data(), uint32_t(header.size()), done) != 0 || done != header.size()) {
    error = "disk full";
    return false;
  }
  uint16_t in = 0;
  if (OpenFile(f.full, kOpenRead | kShareDenyWrite, in) != 0) {
    error = "cannot open " + f.full;
    return false;
  }
  DosFile input(in);
  uint64_t packed = 0;
  // Tells the two reasons for a refusing sink apart: a failed write is an error, while no gain
  // leads to storing.
  bool sinkOk = true;
  uint16_t crc = 0;
  std::vector<uint8_t> buf(64 * 1024);
  bool stored = f.size == 0;
  if (!stored) {
    Lh5Encoder enc([&](const uint8_t* p, size_t n) {
      packed += n;
      if (packed >= f.size) return false;  // no gain: stored instead
      uint32_t w = 0;
      sinkOk = WriteFile(out, p, uint32_t(n), w) == 0 && w == n;
      return sinkOk;
    });
    bool going = true;
    uint64_t total = 0;
    for (;;) {
      uint32_t got = 0;
      if (ReadFile(in, buf.data(), uint32_t(buf.size()), got) != 0) {
        error = "cannot read " + f.full;
        return false;
      }
      if (got == 0) break;
      crc = LzhCrc(crc, buf.data(), got);
      total += got;
      // Reading goes on after the encoder gave up, so that the total still shows whether the file
      // kept its size.
      if (going) going = enc.Add(buf.data(), got);
    }
    if (going) going = enc.Finish();
    if (!sinkOk) {
      error = "disk full";
      return false;
    }
    // The header already carries the size found by the search, so a file of another length would
    // not match it.
    if (total != f.size) {
      error = f.full + " changed while it was read";
      return false;
    }
    stored = !going;
  }
  if (stored) {
    // Again from the start, as it is.
    SeekFile(out, int32_t(headerAt + header.size()), kSeekStart, position);
    // In DOS a write of zero bytes cuts the file at the current position; this removes the packed
    // data written so far.
    WriteFile(out, nullptr, 0, done);
    SeekFile(in, 0, kSeekStart, position);
    crc = 0;
    packed = 0;
    for (;;) {
      uint32_t got = 0, w = 0;
      if (ReadFile(in, buf.data(), uint32_t(buf.size()), got) != 0) {
        error = "cannot read " + f.full;
        return false;
      }
      if (got == 0) break;
      crc = LzhCrc(crc, buf.data(), got);
      if (WriteFile(out, buf.data(), got, w) != 0 || w != got) {
        error = "disk full";
        return false;
      }
      packed += got;
    }
    // Turns "-lh5-" into "-lh0-"; the method starts at offset 2.
    header[5] = '0';
  }
  Put32(&header[7], uint32_t(packed));
  header[22 + name.size()] = uint8_t(crc);
  header[23 + name.size()] = uint8_t(crc >> 8);
  uint8_t sum = 0;
  // The sum covers the bytes after the checksum itself, so sizes, method and CRC must be in place
  // before.
  for (size_t i = 2; i < header.size(); ++i) sum = uint8_t(sum + header[i]);
  header[1] = sum;
  uint32_t endAt = 0;
  SeekFile(out, 0, kSeekCurrent, endAt);
  SeekFile(out, int32_t(headerAt), kSeekStart, position);
  if (WriteFile(out, header.data(), uint32_t(header.size()), done) != 0 || done != header.size()) {
    error = "disk full";
    return false;
  }
  // Back to the end, where the next member or the end mark is written.
  SeekFile(out, int32_t(endAt), kSeekStart, position);
  return true;
}

int List(const std::string& archive, const std::vector<std::string>& patterns, bool paths) {
  Reader reader;
  std::string error;
  if (!reader.Open(archive, error)) return Fail(archive + ": " + error, 2);
  Print("Listing of archive : " + archive + "\r\n\r\n");
  Print("  Name           Original    Packed  Ratio   Date     Time   Attr Type  CRC\r\n");
  Print("--------------  --------  -------- ------ -------- -------- ---- ----- ----\r\n");
  uint64_t total = 0, packed = 0;
  size_t count = 0;
  while (const LHAFileHeader* h = reader.Next()) {
    Member m = Describe(h);
    if (m.dir || !MatchesAny(m.name, patterns)) continue;
    std::string name = internal::UpperAscii(paths ? m.name : m.name.substr(m.name.find_last_of('/') + 1));
    DosStamp s(m.stamp);
    char line[200];
    // The ratio is packed over original size, so 500 of 2000 bytes shows as 25.0%; an empty member
    // shows 100.0% to avoid dividing by zero.
    std::snprintf(line, sizeof line, "%-14s %9llu %9llu %5.1f%% %02u-%02u-%02u %02u:%02u:%02u %c%c%c%c %s %04X\r\n",
                  Shown(name).c_str(), (unsigned long long)m.size, (unsigned long long)m.packed,
                  m.size ? 100.0 * double(m.packed) / double(m.size) : 100.0, s.year() % 100, s.month(), s.day(),
                  s.hour(), s.minute(), s.second(), m.attr & 0x20 ? 'a' : '-', m.attr & 0x04 ? 's' : '-',
                  m.attr & 0x02 ? 'h' : '-', m.attr & 0x01 ? 'r' : 'w', m.method.c_str(), m.crc);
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
  // The reader loop above just stops when no further header comes, so this separate walk tells a
  // cut archive from a complete one.
  if (Damaged(archive)) return Fail(archive + ": the archive ends early or is damaged", 2);
  return 0;
}

int Extract(const std::string& archive, const std::string& target, const std::vector<std::string>& patterns,
            bool paths, bool overwrite, bool testOnly) {
  Reader reader;
  std::string error;
  if (!reader.Open(archive, error)) return Fail(archive + ": " + error, 2);
  Print(std::string(testOnly ? "Testing " : "Extracting from ") + archive + "\r\n");
  int result = 0;
  size_t matched = 0;
  while (const LHAFileHeader* h = reader.Next()) {
    Member m = Describe(h);
    if (m.dir || !MatchesAny(m.name, patterns)) continue;
    ++matched;
    // Tests go through the same checks as extraction, so a member with a refused name is reported
    // and not tested.
    std::string why, path = SafeMemberPath(m.name, why);
    if (path.empty()) {
      Print("LHARC: skipping " + Shown(m.name) + ": " + why + "\r\n");
      result = std::max(result, 1);
      continue;
    }
    if (!Supported(m.method)) {
      Print("LHARC: skipping " + Shown(m.name) + ": method " + Shown(m.method) + " not supported\r\n");
      result = std::max(result, 1);
      continue;
    }
    if (m.size > 0xFFFFFFFFull) {
      Print("LHARC: skipping " + Shown(m.name) + ": larger than a DOS file can be\r\n");
      result = std::max(result, 1);
      continue;
    }
    if (testOnly) {
      std::string e;
      bool ok = reader.Extract(m, 0xFFFF, e);
      Print("  " + Shown(m.name) + (ok ? "  OK" : "  " + e) + "\r\n");
      if (!ok) result = 2;
      continue;
    }
    if (!paths) path = path.substr(path.find_last_of('\\') + 1);
    std::string out = target + path;
    // Has to come before WriteWholeFile, which creates its temporary file in that same directory.
    if (paths && !MakeDirectories(out.substr(0, out.find_last_of('\\') + 1))) {
      Print("LHARC: cannot make the directory of " + out + "\r\n");
      result = 2;
      continue;
    }
    // Producer is a plain function pointer, so the lambda cannot capture and gets reader and
    // member through the context.
    struct Ctx {
      Reader* r;
      const Member* m;
    } ctx{&reader, &m};
    std::string e = WriteWholeFile(
        out, overwrite, m.stamp, m.attr,
        [](void* c, uint16_t handle, std::string& err) {
          auto& x = *static_cast<Ctx*>(c);
          return x.r->Extract(*x.m, handle, err);
        },
        &ctx);
    if (!e.empty()) {
      Print("LHARC: " + out + ": " + e + "\r\n");
      // A refusal to overwrite counts as a skip; max keeps an earlier 2 from being lowered.
      result = e.rfind("exists", 0) == 0 ? std::max(result, 1) : 2;
      continue;
    }
    Print("  Melted : " + path + "\r\n");
  }
  if (Damaged(archive)) return Fail(archive + ": the archive ends early or is damaged", 2);
  if (matched == 0) return Fail("no matching members", 1);
  return result;
}

enum class Change { Add, Update, Freshen, Delete };

int Rewrite(const std::string& archive, Change change, const std::vector<std::string>& patterns, bool recurse,
            bool paths, bool move) {
  std::vector<FoundFile> files;
  std::string error;
  if (change != Change::Delete) {
    for (const std::string& pattern : patterns.empty() ? std::vector<std::string>{"*.*"} : patterns) {
      size_t before = files.size();
      if (!FindFiles(pattern, recurse, false, files, error)) return Fail(error, 2);
      if (files.size() == before) Print("LHARC: nothing matches " + pattern + "\r\n");
    }
    // Otherwise *.* in the archive's own directory would add the archive to itself.
    std::erase_if(files, [&](const FoundFile& f) { return f.full == archive; });
  } else if (patterns.empty()) {
    return Fail("no members named to delete", 1);
  }
  // The members there are now, in order, with where they lie.
  std::vector<Member> members;
  std::vector<Span> spans;
  uint8_t attr = 0;
  bool exists = GetFileAttr(archive, attr) == 0;
  if (!exists && change != Change::Add && change != Change::Update) return Fail(archive + ": archive not found", 2);
  uint16_t oldHandle = 0;
  DosFile old;
  if (exists) {
    Reader reader;
    if (!reader.Open(archive, error)) return Fail(archive + ": " + error, 2);
    while (const LHAFileHeader* h = reader.Next()) members.push_back(Describe(h));
    if (OpenFile(archive, kOpenRead | kShareDenyWrite, oldHandle) != 0) return Fail(archive + ": cannot open", 2);
    old = DosFile(oldHandle);
    // Members and spans are paired by index below, so with differing counts the wrong bytes would
    // be copied; that is refused before anything is written.
    if (!MemberSpans(oldHandle, spans) || spans.size() != members.size())
      return Fail(archive + ": the archive is damaged; it is left as it is", 2);
  }
  // Brings stored names into the form of DOS names: docs/read.me becomes DOCS\READ.ME.
  auto upperName = [](std::string n) {
    std::replace(n.begin(), n.end(), '/', '\\');
    return internal::UpperAscii(n);
  };
  // What each file is called in the archive, and what it replaces.
  std::vector<std::string> names;
  std::vector<bool> keep(members.size(), true);
  std::vector<FoundFile> adding;
  for (const FoundFile& f : files) {
    std::string name = paths ? f.relative : f.relative.substr(f.relative.find_last_of('\\') + 1);
    long found = -1;
    for (size_t i = 0; i < members.size(); ++i)
      if (keep[i] && upperName(members[i].name) == name) found = long(i);
    if (change == Change::Freshen && found < 0) continue;
    // A DOS stamp has the date in its high half, so a plain comparison puts moments in order.
    // Equal stamps count as up to date, so a second run of u adds nothing.
    if ((change == Change::Update || change == Change::Freshen) && found >= 0 && members[found].stamp >= f.stamp)
      continue;
    // The old copy is dropped and the new one goes to the end, after the kept members.
    if (found >= 0) keep[found] = false;
    adding.push_back(f);
    names.push_back(name);
  }
  size_t deleted = 0;
  if (change == Change::Delete) {
    for (size_t i = 0; i < members.size(); ++i)
      if (MatchesAny(members[i].name, patterns)) keep[i] = false, ++deleted;
    if (deleted == 0) return Fail("no matching members", 1);
  } else if (adding.empty()) {
    Print("LHARC: nothing to add\r\n");
    return 0;
  }
  size_t cut = archive.find_last_of('\\');
  std::string temp;
  uint16_t out = 0;
  if (uint16_t rc = CreateTempFile(archive.substr(0, cut + 1), 0, temp, out))
    return Fail(archive + ": cannot create (DOS error " + std::to_string(rc) + ")", 2);
  bool ok = true;
  for (size_t i = 0; ok && i < members.size(); ++i) {
    if (!keep[i]) {
      if (change == Change::Delete) Print("  Deleting : " + Shown(members[i].name) + "\r\n");
      continue;
    }
    // Copied as stored, header and data, so kept members are neither decoded nor packed again.
    ok = CopyBytes(oldHandle, spans[i].start, spans[i].length, out);
    if (!ok) error = "cannot copy the members there are";
  }
  for (size_t i = 0; ok && i < adding.size(); ++i) {
    ok = WriteMember(out, adding[i], names[i], error);
    if (ok) Print("  Frozen : " + names[i] + "\r\n");
  }
  // The zero byte where the next header would begin is the end mark that MemberSpans looks for.
  uint8_t endMark = 0;
  uint32_t done = 0;
  if (ok && (WriteFile(out, &endMark, 1, done) != 0 || done != 1)) ok = false, error = "disk full";
  if (CloseFile(out) != 0 && ok) ok = false, error = "cannot close";
  // The old archive must not be open when it is deleted, and it must be gone before the rename,
  // since DOS does not rename onto an existing file.
  old.Close();
  if (ok && exists && DeleteFile(archive) != 0) ok = false, error = "cannot replace the archive";
  if (ok && RenameFile(temp, archive) != 0) ok = false, error = "cannot name the archive";
  if (!ok) {
    DeleteFile(temp);
    return Fail(archive + ": " + error + "; the archive is as it was", 2);
  }
  // Sources are deleted only here, after the new archive has its name; one that cannot be deleted
  // is reported and does not change the result.
  if (move)
    for (const FoundFile& f : adding)
      if (DeleteFile(f.full) != 0) Print("LHARC: cannot delete " + f.full + "\r\n");
  return 0;
}

}  // namespace

int RunLharc(const std::vector<std::string>& args) {
  bool recurse = false, paths = false, overwrite = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) {
      words.push_back(arg);
      continue;
    }
    // Letters can be joined, so /rx sets both switches, and a switch may stand anywhere among the
    // words.
    for (size_t i = 1; i < arg.size(); ++i) {
      switch (std::tolower(static_cast<unsigned char>(arg[i]))) {
        case 'r': recurse = true; break;
        case 'x': paths = true; break;
        case 'o': overwrite = true; break;
        case 'm': break;  // no questions: there are none
        case '+': case '-': break;
        default:
          Usage();
          return Fail("unknown switch " + arg, 1);
      }
    }
  }
  if (words.size() < 2 || words[0].size() != 1) {
    Usage();
    return 1;
  }
  char command = char(std::tolower(static_cast<unsigned char>(words[0][0])));
  std::string archive = ArchiveName(words[1], ".LZH");
  if (archive.empty()) return Fail("bad archive name " + words[1], 1);
  std::vector<std::string> rest(words.begin() + 2, words.end());
  switch (command) {
    case 'a': return Rewrite(archive, Change::Add, rest, recurse, paths, false);
    case 'u': return Rewrite(archive, Change::Update, rest, recurse, paths, false);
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
        bool isDir = w.back() == '\\' || w.back() == ':' || (GetFileAttr(w, attr) == 0 && (attr & FileAttr::kDirectory));
        // The first word that is a directory becomes the target; a later one is taken as a
        // pattern.
        if (target.empty() && isDir) {
          std::string dir = w;
          if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
          if (FullDosPath(dir, target) != 0) return Fail("bad target " + w, 1);
        } else {
          patterns.push_back(w);
        }
      }
      if (target.empty() && FullDosPath(".", target) != 0) return Fail("no current directory", 1);
      // Extract joins target and member path directly, so the target must end in a backslash.
      if (target.back() != '\\') target += '\\';
      uint8_t attr = 0;
      if (target.size() > 3 &&
          !(GetFileAttr(target.substr(0, target.size() - 1), attr) == 0 && (attr & FileAttr::kDirectory)))
        return Fail("target directory " + target + " not found", 1);
      return Extract(archive, target, patterns, command == 'x', overwrite, false);
    }
    default:
      Usage();
      return Fail("unknown command " + words[0], 1);
  }
}

}  // namespace pc::archivers
