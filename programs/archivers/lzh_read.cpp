#include "programs/archivers/lzh_read.h"

#include <lha_decoder.h>
#include <lha_input_stream.h>
#include <lha_reader.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "programs/archivers/dos_io.h"

namespace pc::archivers {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The archive file read through one DOS handle with a buffer of its own:
// the library's decoders ask for one to four bytes at a time, and each of
// those must not be a call to the host.
class BufferedFile {
 public:
  ~BufferedFile() {
    if (open_) CloseFile(handle_);
  }
  uint16_t Open(const std::string& path) {
    if (uint16_t rc = OpenFile(path, kOpenRead | kShareDenyWrite, handle_)) return rc;
    open_ = true;
    uint32_t end = 0;
    SeekFile(handle_, 0, kSeekEnd, end);
    size_ = end;
    physical_ = end;
    return 0;
  }
  uint64_t size() const { return size_; }
  uint16_t error() const { return error_; }
  uint64_t at() const { return at_; }
  void SeekTo(uint64_t position) { at_ = position; }
  // Up to `count` bytes from the position on; -1 for a read error.
  int64_t Read(void* out, size_t count) {
    auto* dest = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count && at_ < size_) {
      if (at_ >= bufStart_ && at_ < bufStart_ + bufLen_) {
        size_t n = std::min<uint64_t>(count - done, bufStart_ + bufLen_ - at_);
        std::memcpy(dest + done, buf_.data() + (at_ - bufStart_), n);
        done += n;
        at_ += n;
        continue;
      }
      if (!Place(at_)) return -1;
      size_t want = count - done;
      if (want >= kBuffer) {
        // A large read goes straight to its place.
        uint32_t got = 0;
        if (uint16_t rc = ReadFile(handle_, dest + done, uint32_t(std::min<size_t>(want, 1u << 30)), got)) {
          error_ = rc;
          return -1;
        }
        physical_ += got;
        if (got == 0) break;
        done += got;
        at_ += got;
        continue;
      }
      buf_.resize(kBuffer);
      uint32_t got = 0;
      if (uint16_t rc = ReadFile(handle_, buf_.data(), uint32_t(kBuffer), got)) {
        error_ = rc;
        return -1;
      }
      physical_ += got;
      bufStart_ = at_;
      bufLen_ = got;
      if (got == 0) break;
    }
    return int64_t(done);
  }

 private:
  static constexpr size_t kBuffer = 64 * 1024;
  // Moves the handle to `position`, in steps DOS takes.
  bool Place(uint64_t position) {
    while (physical_ != position) {
      int64_t delta = int64_t(position) - int64_t(physical_);
      int32_t step = int32_t(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
      uint32_t now = 0;
      if (uint16_t rc = SeekFile(handle_, step, kSeekCurrent, now)) {
        error_ = rc;
        return false;
      }
      physical_ = now;
      if (step == 0) break;
    }
    return true;
  }
  uint16_t handle_ = 0;
  uint16_t error_ = 0;
  bool open_ = false;
  uint64_t size_ = 0, at_ = 0, physical_ = 0;
  std::vector<uint8_t> buf_;
  uint64_t bufStart_ = 0;
  size_t bufLen_ = 0;
};

int StreamRead(void* h, void* buf, size_t len) {
  int64_t n = static_cast<BufferedFile*>(h)->Read(buf, len);
  return n < 0 ? -1 : int(n);
}

int StreamSkip(void* h, size_t bytes) {
  auto& f = *static_cast<BufferedFile*>(h);
  f.SeekTo(f.at() + bytes);
  return f.at() <= f.size();
}

void StreamClose(void*) {}

const LHAInputStreamType kStreamType = {StreamRead, StreamSkip, StreamClose};

// MacBinary: 128 bytes of Macintosh metadata before a file's data forks,
// which Macintosh archivers store as part of the file. Only a header that
// agrees with the member's own header in every field that can be checked
// is taken for one, so a MacBinary file archived on purpose stays whole.
constexpr size_t kMacBinaryBytes = 128;
constexpr uint32_t kMacEpochToUnix = 2082844800;  // seconds from 1904 to 1970

bool AllZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

bool IsMacBinaryHeader(const uint8_t* d, const LHAFileHeader& h) {
  if (d[0] != 0 || d[0x4A] != 0 || d[0x52] != 0 || !AllZero(d + 0x63, kMacBinaryBytes - 0x63)) return false;
  size_t nameLength = d[1];
  const char* filename = h.filename ? h.filename : "";
  if (nameLength > 63 || nameLength != std::strlen(filename) || std::memcmp(d + 2, filename, nameLength) != 0 ||
      !AllZero(d + 2 + nameLength, 63 - nameLength))
    return false;
  uint64_t forks = uint64_t(Be32(d + 0x53)) + Be32(d + 0x57) + kMacBinaryBytes;
  if (h.length != ((forks + 0x7F) & ~uint64_t(0x7F))) return false;
  // Its time is local, the member's universal: they differ by a time zone.
  uint32_t modified = Be32(d + 0x5F);
  if (modified < kMacEpochToUnix) return false;
  int64_t apart = int64_t(modified - kMacEpochToUnix) - int64_t(h.timestamp);
  return apart <= 14 * 3600 && apart >= -14 * 3600;
}

}  // namespace

struct LzhArchive::State {
  BufferedFile file;
  LHAInputStream* input = nullptr;
  LHAReader* reader = nullptr;
  LHAFileHeader* current = nullptr;
  uint64_t dataStart = 0;
  uint64_t lastEnd = 0;  // just past the data of the last member read
  ~State() {
    if (reader) lha_reader_free(reader);
    if (input) lha_input_stream_free(input);
  }
};

LzhArchive::LzhArchive() : s_(std::make_unique<State>()) {}
LzhArchive::~LzhArchive() = default;

bool LzhArchive::Open(const std::string& path, std::string& error) {
  if (uint16_t rc = s_->file.Open(path)) {
    error = rc == 2 || rc == 3 ? "archive not found" : "cannot open the archive (" + DosErrorText(rc) + ")";
    return false;
  }
  s_->input = lha_input_stream_new(&kStreamType, &s_->file);
  s_->reader = s_->input ? lha_reader_new(s_->input) : nullptr;
  if (!s_->reader) {
    error = "out of memory";
    return false;
  }
  lha_reader_set_dir_policy(s_->reader, LHA_READER_DIR_PLAIN);
  return true;
}

bool LzhArchive::Next(LzhMember& m) {
  // The library skips the data it did not read itself from where the
  // header left off: the reader is put back there after a decode.
  if (s_->current) s_->file.SeekTo(s_->dataStart);
  LHAFileHeader* h = lha_reader_next_file(s_->reader);
  s_->current = h;
  if (!h) return false;
  ++count_;
  s_->dataStart = s_->file.at();
  s_->lastEnd = s_->dataStart + h->compressed_length;
  m = LzhMember{};
  m.name = std::string(h->path ? h->path : "") + (h->filename ? h->filename : "");
  const LzhHeaderExtras extras =
      h->raw_data ? ReadHeaderExtras(h->raw_data, h->raw_data_len, h->header_level) : LzhHeaderExtras{};
  m.nulInName = extras.nulInName;
  m.climbs = extras.climbs;
  m.method.assign(h->compress_method, strnlen(h->compress_method, 5));
  m.size = h->length;
  m.packed = h->compressed_length;
  m.crc = h->crc;
  m.level = h->header_level;
  m.dir = m.method == LHA_COMPRESS_TYPE_DIR;
  m.link = h->symlink_target != nullptr;
  if (m.link) m.linkTarget = h->symlink_target;
  m.dataStart = uint32_t(s_->dataStart);
  m.headerStart = uint32_t(s_->dataStart - std::min<uint64_t>(s_->dataStart, h->raw_data_len));
  if (h->header_level <= 1 && h->raw_data && h->raw_data_len >= 21) {
    m.stamp = Le32(h->raw_data + 15);
    if (h->header_level == 0 || h->os_type == 'M') m.attr = h->raw_data[19] & 0x27;
  } else {
    m.stamp = DosStampFromUnix(h->timestamp);
  }
  if (extras.hasAttr) m.attr = extras.attr & 0x27;
  return true;
}

uint16_t LzhArchive::ReadError() const { return s_->file.error(); }

namespace {

// True for a ".." between the separators of stored LZH names.
bool HasDotDot(const uint8_t* name, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && name[i] != '\\' && name[i] != '/' && name[i] != 0xFF) continue;
    if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

LzhHeaderExtras ReadHeaderExtras(const uint8_t* raw, size_t size, uint8_t level) {
  LzhHeaderExtras out;
  auto read = [&](size_t at, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= uint64_t(raw[at + i]) << (8 * i);
    return v;
  };
  // Where the size of the first extension stands, and how wide sizes are.
  size_t at = 0, width = 2;
  if (level == 0 || level == 1) {
    if (size < 22 || 22u + raw[21] > size) return out;
    out.nulInName = std::memchr(raw + 22, 0, raw[21]) != nullptr;
    out.climbs = HasDotDot(raw + 22, raw[21]);
    if (level == 0) return out;
    at = size_t(raw[0]);  // the base header's last two bytes, past its size and sum bytes
  } else if (level == 2) {
    at = 24;
  } else if (level == 3) {
    at = 28;
    width = 4;
  } else {
    return out;
  }
  if (at + width > size) return out;
  uint64_t next = read(at, width);
  at += width;
  // Each extension: its type, its data, the size of the next (the size
  // counts all three).
  while (next != 0) {
    if (next < 1 + width || next > size - at) break;
    const uint8_t type = raw[at];
    const uint8_t* data = raw + at + 1;
    const size_t length = size_t(next) - 1 - width;
    if ((type == 0x01 || type == 0x02) && std::memchr(data, 0, length) != nullptr) out.nulInName = true;
    if ((type == 0x01 || type == 0x02) && HasDotDot(data, length)) out.climbs = true;
    if (type == 0x40 && length >= 1) out.hasAttr = true, out.attr = data[0];
    at += size_t(next);
    next = read(at - width, width);
  }
  return out;
}

bool LzhArchive::Decodes(const std::string& method) {
  if (method == LHA_COMPRESS_TYPE_DIR) return false;
  std::string name = method;
  return lha_decoder_for_name(name.data()) != nullptr;
}

namespace {

struct Feed {
  BufferedFile* file;
  uint64_t left;
  bool failed = false;
};

size_t FeedDecoder(void* buf, size_t len, void* user) {
  auto& f = *static_cast<Feed*>(user);
  size_t want = size_t(std::min<uint64_t>(len, f.left));
  if (want == 0) return 0;
  int64_t n = f.file->Read(buf, want);
  if (n <= 0) {
    f.failed = n < 0;
    f.left = 0;
    return 0;
  }
  f.left -= uint64_t(n);
  return size_t(n);
}

}  // namespace

std::string LzhArchive::Decode(const Sink& sink) {
  LHAFileHeader* h = s_->current;
  if (!h) return "no member";
  std::string method(h->compress_method, strnlen(h->compress_method, 5));
  LHADecoderType* type = method == LHA_COMPRESS_TYPE_DIR ? nullptr : lha_decoder_for_name(method.data());
  if (!type) return "method " + method + " is not supported";
  s_->file.SeekTo(s_->dataStart);
  Feed feed{&s_->file, h->compressed_length};
  LHADecoder* decoder = lha_decoder_new(type, FeedDecoder, &feed, h->length);
  if (!decoder) return "out of memory";
  std::vector<uint8_t> buf(64 * 1024);
  uint64_t give = UINT64_MAX;  // how much of the decoded stream is the file
  bool stopped = false;
  auto pass = [&](const uint8_t* p, size_t n) {
    size_t count = size_t(std::min<uint64_t>(n, give));
    give -= count;
    if (!stopped && count > 0 && !sink(p, count)) stopped = true;
  };
  if (h->os_type == 'm' && h->length >= kMacBinaryBytes) {
    size_t have = 0;
    while (have < kMacBinaryBytes) {
      size_t n = lha_decoder_read(decoder, buf.data() + have, kMacBinaryBytes - have);
      if (n == 0) break;
      have += n;
    }
    if (have == kMacBinaryBytes && IsMacBinaryHeader(buf.data(), *h)) {
      // The data fork is the file; a file with none is its resource fork.
      uint32_t data = Be32(buf.data() + 0x53), resource = Be32(buf.data() + 0x57);
      give = data > 0 ? data : resource;
    } else {
      pass(buf.data(), have);
    }
  }
  while (!stopped) {
    size_t n = lha_decoder_read(decoder, buf.data(), buf.size());
    if (n == 0) break;
    pass(buf.data(), n);
  }
  uint64_t length = lha_decoder_get_length(decoder);
  uint16_t crc = lha_decoder_get_crc(decoder);
  lha_decoder_free(decoder);
  if (stopped) return "not written";
  if (feed.failed) return "cannot read the archive";
  if (length != h->length) return "damaged: " + std::to_string(length) + " of " + std::to_string(h->length) + " bytes";
  if (crc != h->crc) return "CRC error, the member is damaged";
  return {};
}

bool ProduceLzhMember(void* context, uint16_t handle, std::string& error) {
  std::string writeError;
  std::string e = static_cast<LzhArchive*>(context)->Decode(
      [&](const uint8_t* p, size_t n) { return WriteAll(handle, p, n, writeError); });
  error = writeError.empty() ? e : writeError;
  return error.empty();
}

uint64_t LzhArchive::FileSize() const { return s_->file.size(); }

bool LzhArchive::EndsDamaged() {
  BufferedFile& f = s_->file;
  uint64_t from = count_ ? s_->lastEnd : 0;
  if (from > f.size()) return true;
  f.SeekTo(from);
  uint8_t b[8] = {};
  int64_t n = f.Read(b, sizeof b);
  if (n < 0) return true;
  // Bytes there that cannot be read are no end of the archive.
  if (n == 0 && from < f.size()) return true;
  if (n == 0 || b[0] == 0) return false;
  // No member at all: no archive, or one whose first header is damaged.
  if (count_ == 0) return true;
  return n >= 7 && b[2] == '-' && b[6] == '-';
}

}  // namespace pc::archivers
