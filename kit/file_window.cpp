/*
 * Gives random access to the bytes of an open file and builds line pieces, line numbers and text
 * search on top. At and Bytes go through Load, which keeps the three most recently used 64 KB
 * chunks. Find and the line count in LineStart read into buffers of their own, so a long walk does
 * not push out the chunks on view. These reads all end in ReadInto, which seeks first, so no
 * caller depends on where the handle stands. The size is taken once in Open and bounds everything
 * after it.
 */
#include "kit/file_window.h"

#include <algorithm>
#include <cstring>

#include "kit/strings.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"

namespace kit {

namespace {
uint8_t Fold(uint8_t c, bool anyCase) { return anyCase ? uint8_t(UpCase(char(c))) : c; }
}  // namespace

FileWindow::~FileWindow() { Close(); }

uint16_t FileWindow::Open(std::string_view dosName) {
  Close();
  uint16_t handle = 0;
  uint16_t err = pc::OpenFile(dosName, pc::kOpenRead | pc::kShareDenyWrite, handle);
  if (err != pc::kDosOk) {
    pc::DosError();
    return err;
  }
  uint32_t end = 0;
  if ((err = pc::SeekFile(handle, 0, pc::kSeekEnd, end)) != pc::kDosOk) {
    pc::CloseFile(handle);
    pc::DosError();
    return err;
  }
  handle_ = handle;
  size_ = end;
  readError_ = 0;
  // Real bases are multiples of kChunk, so this value matches none; without it chunks of the file
  // opened before would be served for the new one.
  for (Slot& s : slots_) s.base = 0xFFFFFFFF;
  return pc::kDosOk;
}

void FileWindow::Close() {
  if (handle_ != 0) pc::CloseFile(handle_);
  handle_ = 0;
  // With size 0 the lookups return before they touch the closed handle.
  size_ = 0;
}

// Returns the bytes read, fewer than asked at the end of the file and 0 on an error. The error
// stays in readError_ until the next Open, even when later reads succeed.
uint32_t FileWindow::ReadInto(uint32_t offset, uint8_t* out, uint32_t count) {
  uint32_t at = 0, done = 0;
  uint16_t err = pc::SeekFile(handle_, int32_t(offset), pc::kSeekStart, at);
  if (err == pc::kDosOk) err = pc::ReadFile(handle_, out, count, done);
  if (err != pc::kDosOk) {
    readError_ = err;
    pc::DosError();
    return 0;
  }
  return done;
}

// Needs offset < size_, or the length below would wrap. Offset 70000 gives base 65536. The
// reference holds only until the next Load, which may refill the same slot.
FileWindow::Slot& FileWindow::Load(uint32_t offset) {
  uint32_t base = offset - offset % kChunk;
  Slot* oldest = &slots_[0];
  for (Slot& s : slots_) {
    if (s.base == base) {
      s.used = ++tick_;
      return s;
    }
    if (s.used < oldest->used) oldest = &s;
  }
  oldest->bytes.resize(kChunk);
  uint32_t want = uint32_t(std::min<uint64_t>(kChunk, uint64_t(size_) - base));
  oldest->length = ReadInto(base, oldest->bytes.data(), want);
  // Bytes the file did not give (it shrank, or a read failed) read as 0.
  std::fill(oldest->bytes.begin() + oldest->length, oldest->bytes.end(), 0);
  // The full length counts even after a short read, as the rest is zero filled; Bytes relies on it
  // to advance on every turn of its loop.
  oldest->length = want;
  oldest->base = base;
  oldest->used = ++tick_;
  return *oldest;
}

uint8_t FileWindow::At(uint32_t offset) {
  if (offset >= size_) return 0;
  Slot& s = Load(offset);
  return s.bytes[offset - s.base];
}

std::string FileWindow::Bytes(uint32_t offset, uint32_t count) {
  std::string out;
  if (offset >= size_) return out;
  count = uint32_t(std::min<uint64_t>(count, uint64_t(size_) - offset));
  out.reserve(count);
  while (count > 0) {
    Slot& s = Load(offset);
    uint32_t in = offset - s.base;
    uint32_t n = std::min(count, s.length - in);
    out.append(reinterpret_cast<const char*>(s.bytes.data() + in), n);
    offset += n;
    count -= n;
  }
  return out;
}

uint32_t FileWindow::LineAnchor(uint32_t offset) {
  uint32_t limit = offset > kMaxLookBack ? offset - kMaxLookBack : 0;
  // The search begins at the byte before offset, so an LF at offset itself still belongs to the
  // line it ends.
  for (uint32_t i = offset; i > limit; --i)
    if (At(i - 1) == '\n') return i;
  if (limit == 0) return 0;
  // A line longer than the look-back: its pieces stand on the file's grid.
  return offset - offset % kMaxPiece;
}

uint32_t FileWindow::PieceHolding(uint32_t offset) {
  if (offset >= size_) offset = size_ == 0 ? 0 : size_ - 1;
  uint32_t anchor = LineAnchor(offset);
  // With the line at 100 and offset 5000, 4900 / 2048 is 2, so the piece starts at 100 + 4096 =
  // 4196.
  return anchor + (offset - anchor) / kMaxPiece * kMaxPiece;
}

// The byte before start is the last one of the previous piece, whatever that piece's length.
uint32_t FileWindow::PrevPiece(uint32_t start) { return start == 0 ? 0 : PieceHolding(start - 1); }

uint32_t FileWindow::NextPiece(uint32_t start) {
  uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(start) + kMaxPiece, size_));
  for (uint32_t i = start; i < end; ++i)
    if (At(i) == '\n') return i + 1;
  return end;
}

std::string FileWindow::Piece(uint32_t start, bool* endsLine) {
  uint32_t next = NextPiece(start);
  std::string bytes = Bytes(start, next - start);
  bool lf = !bytes.empty() && bytes.back() == '\n';
  if (lf) {
    bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  }
  if (endsLine) *endsLine = lf || next >= size_;
  return bytes;
}

bool FileWindow::LineStart(uint32_t number, uint32_t& start) {
  start = 0;
  if (number <= 1) return true;
  uint32_t line = 1;
  std::vector<uint8_t> buf(kChunk);
  uint32_t offset = 0, lastStart = 0;
  stopped_ = false;
  while (line < number && offset < size_) {
    if (StopNow()) break;
    uint32_t n = ReadInto(offset, buf.data(), uint32_t(std::min<uint64_t>(kChunk, uint64_t(size_) - offset)));
    if (n == 0) break;
    const uint8_t* p = buf.data();
    const uint8_t* end = p + n;
    while (line < number) {
      auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', size_t(end - p)));
      if (!lf) break;
      ++line;
      lastStart = offset + uint32_t(lf - buf.data()) + 1;
      p = lf + 1;
    }
    offset += n;
  }
  // A final LF ends the last line; nothing starts after it.
  if (line == number && lastStart < size_) {
    start = lastStart;
    return true;
  }
  start = size_ == 0 ? 0 : LineAnchor(size_ - 1);
  return false;
}

bool FileWindow::Find(std::string_view pattern, uint32_t from, bool forward, bool anyCase, uint32_t& at) {
  const uint32_t m = uint32_t(pattern.size());
  if (m == 0 || m > size_) return false;
  // Bytes folded once into a table: the walk through a large file is a
  // tight loop over its windows.
  uint8_t fold[256];
  for (int b = 0; b < 256; ++b) fold[b] = Fold(uint8_t(b), anyCase);
  std::string want;
  for (char c : pattern) want.push_back(char(fold[uint8_t(c)]));
  const uint8_t first = uint8_t(want[0]);
  auto matchesAt = [&](const uint8_t* p) {
    for (uint32_t k = 1; k < m; ++k)
      if (fold[p[k]] != uint8_t(want[k])) return false;
    return true;
  };
  // Windows advance by kChunk but read m - 1 bytes more, so a match across the border is seen
  // whole: with m = 5, one starting at 65535 ends at 65539, the last byte of the first window.
  std::vector<uint8_t> buf(kChunk + m);
  stopped_ = false;
  const uint32_t lastStart = size_ - m;
  if (forward) {
    // The position is 64 bits wide so that adding kChunk near 4 GB cannot wrap and restart the
    // walk.
    for (uint64_t pos = from; pos <= lastStart; pos += kChunk) {
      if (StopNow()) return false;
      uint32_t n =
          ReadInto(uint32_t(pos), buf.data(), uint32_t(std::min<uint64_t>(kChunk + m - 1, uint64_t(size_) - pos)));
      if (n < m) return false;
      // Starts beyond kChunk - 1 are left to the next window.
      const uint32_t last = std::min(n - m, kChunk - 1);
      const uint8_t* b = buf.data();
      for (uint32_t i = 0; i <= last; ++i) {
        if (fold[b[i]] == first && matchesAt(b + i)) {
          at = uint32_t(pos) + i;
          return true;
        }
      }
    }
    return false;
  }
  // Backward: windows that end at `from - 1 + m`, walked towards the start.
  if (from == 0) return false;
  // With size 100, m = 5 and from = 98 the first start tried is 95, the last one where the pattern
  // still fits. The match may run past from; only its start must lie before it.
  int64_t hi = std::min<int64_t>(int64_t(from) - 1, lastStart);  // last start to try
  while (hi >= 0) {
    if (StopNow()) return false;
    int64_t lo = std::max<int64_t>(0, hi - int64_t(kChunk) + 1);
    uint32_t n = ReadInto(uint32_t(lo), buf.data(), uint32_t(hi - lo) + m);
    // A short read lowers the first start tried; with fewer than m bytes the loop is skipped and
    // the walk goes on with the window before.
    for (int64_t i = std::min<int64_t>(int64_t(n) - m, hi - lo); i >= 0; --i) {
      if (fold[buf[size_t(i)]] == first && matchesAt(&buf[size_t(i)])) {
        at = uint32_t(lo + i);
        return true;
      }
    }
    hi = lo - 1;
  }
  return false;
}

}  // namespace kit
