/*
 * Holds a text in one heap block as two pieces with free room between them: the bytes up to
 * gapStart_, then gapLen_ unused bytes, then the rest up to capacity_. Callers use positions that
 * ignore the gap, and anything at or past gapStart_ lies gapLen_ further on in memory. Changes go
 * through Replace, which first brings the gap to the place of the change. Load measures and reads
 * the file, picks its line ends, takes the block with Reset and puts the text in with Replace;
 * WriteTo puts the CRs back.
 */
#include "kit/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/dos/errors.h"
#include "pc/dos/files.h"

namespace kit {

namespace {
// Every LF came after a CR (and there is at least one): the file is CR LF.
LineEnds EndsOf(std::string_view bytes) {
  size_t lfs = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    // One LF without a CR decides for the whole file: "a\r\nb\n" counts as Lf, and its CR stays in
    // the text as an ordinary byte.
    if (i == 0 || bytes[i - 1] != '\r') return LineEnds::Lf;
    ++lfs;
  }
  return lfs > 0 ? LineEnds::CrLf : LineEnds::Lf;
}
}  // namespace

TextBuffer::~TextBuffer() { Release(); }

void TextBuffer::Release() {
  // The block is freed with the size it was taken with, so capacity_ may be cleared only
  // afterwards. The null block left behind makes a second call harmless.
  if (!block_.IsNull()) pc::FreeMem(block_, capacity_);
  block_ = {};
  capacity_ = gapStart_ = gapLen_ = 0;
}

uint32_t TextBuffer::LargestFile() {
  uint32_t avail = pc::MaxAvail();
  // The comparison keeps the unsigned subtraction from wrapping. With 100000 bytes available the
  // answer is 100000 - 24576 - 1024 = 74400.
  return avail > kHeapReserve + kMinRoom ? avail - kHeapReserve - kMinRoom : 0;
}

bool TextBuffer::Reset(LineEnds ends) {
  // The old block goes first so that its room counts as available. The old text is therefore lost
  // even when this returns false.
  Release();
  uint32_t avail = pc::MaxAvail();
  if (avail < kHeapReserve + kMinRoom) return false;
  // Rounded down to a multiple of 8: 75429 becomes 75424. The up to 7 bytes lost come out of
  // kMinRoom, which LargestFile has set aside.
  capacity_ = (avail - kHeapReserve) & ~7u;
  block_ = pc::GetMem(capacity_);
  if (block_.IsNull()) {
    capacity_ = 0;
    return false;
  }
  gapStart_ = 0;
  gapLen_ = capacity_;
  ends_ = ends;
  return true;
}

// With CrLf, "a\r\r\nb" becomes "a\r\nb", and WriteTo turns it back into the same bytes. With Lf
// everything is copied.
std::string TextBuffer::Inside(std::string_view fileBytes, LineEnds ends) {
  std::string out;
  out.reserve(fileBytes.size());
  for (size_t i = 0; i < fileBytes.size(); ++i) {
    // Only the CR of a CR LF goes; a CR on its own is text.
    if (ends == LineEnds::CrLf && fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
      continue;
    out.push_back(fileBytes[i]);
  }
  return out;
}

uint16_t TextBuffer::Load(std::string_view dosName) {
  uint16_t handle = 0;
  uint16_t err = pc::OpenFile(dosName, pc::kOpenRead | pc::kShareDenyWrite, handle);
  if (err != pc::kDosOk) {
    pc::DosError();
    return err;
  }
  uint32_t size = 0, at = 0;
  // Seeking to the end yields the size; the file must then be wound back, or the read would start
  // at the end. A text already held still occupies the heap during the size check and is given up
  // only in Reset.
  err = pc::SeekFile(handle, 0, pc::kSeekEnd, size);
  // Decided on the size alone, before a byte is read.
  if (err == pc::kDosOk && size > LargestFile()) err = pc::kNotEnoughMemory;
  std::string bytes;
  if (err == pc::kDosOk) err = pc::SeekFile(handle, 0, pc::kSeekStart, at);
  if (err == pc::kDosOk) {
    bytes.resize(size);
    uint32_t done = 0;
    err = pc::ReadFile(handle, bytes.data(), size, done);
    // A file that changed its size while read is not the file we measured.
    if (err == pc::kDosOk && done != size) err = pc::kAccessDenied;
  }
  // Reached on success and failure alike once the file is open, so the handle is not left behind.
  pc::CloseFile(handle);
  if (err != pc::kDosOk) {
    pc::DosError();
    return err;
  }
  LineEnds ends = EndsOf(bytes);
  if (!Reset(ends)) return pc::kNotEnoughMemory;
  std::string inside = Inside(bytes, ends);
  if (!Replace(0, 0, inside)) {
    Release();
    return pc::kNotEnoughMemory;
  }
  return pc::kDosOk;
}

uint8_t TextBuffer::At(uint32_t pos) const {
  if (pos >= Length()) return 0;
  return Base()[pos < gapStart_ ? pos : pos + gapLen_];
}

std::string TextBuffer::Slice(uint32_t from, uint32_t to) const {
  to = std::min(to, Length());
  std::string out;
  if (from >= to) return out;
  out.reserve(to - from);
  const uint8_t* b = Base();
  // With the gap at 5 and 10 long, Slice(3, 8) takes bytes 3 and 4 from the front piece and then
  // 15 to 17 from behind the gap.
  if (from < gapStart_) out.append(reinterpret_cast<const char*>(b + from), std::min(to, gapStart_) - from);
  if (to > gapStart_) {
    uint32_t s = std::max(from, gapStart_);
    out.append(reinterpret_cast<const char*>(b + s + gapLen_), to - s);
  }
  return out;
}

// Only the bytes between the old and the new place move, and the gap keeps its length. Source and
// target overlap when the distance exceeds the gap, hence memmove. The position must not lie
// beyond Length().
void TextBuffer::MoveGap(uint32_t pos) {
  uint8_t* b = Base();
  if (pos < gapStart_) {
    std::memmove(b + pos + gapLen_, b + pos, gapStart_ - pos);
  } else if (pos > gapStart_) {
    std::memmove(b + gapStart_, b + gapStart_ + gapLen_, pos - gapStart_);
  }
  gapStart_ = pos;
}

bool TextBuffer::Replace(uint32_t pos, uint32_t count, std::string_view text) {
  if (block_.IsNull() || pos > Length()) return false;
  count = std::min(count, Length() - pos);
  // Tested before anything moves, so a refusal leaves the text intact. The deleted bytes count as
  // room for the new ones.
  if (text.size() > uint64_t(gapLen_) + count) return false;
  // The gap is put right behind the deleted bytes and then widened backwards over them. Replacing
  // 2 bytes at 4 with 3 moves gapStart_ to 6, to 4 and then to 7. The new text must not point into
  // this block, since the move would shift it.
  MoveGap(pos + count);
  gapStart_ -= count;
  gapLen_ += count;
  std::memcpy(Base() + gapStart_, text.data(), text.size());
  gapStart_ += uint32_t(text.size());
  gapLen_ -= uint32_t(text.size());
  return true;
}

const uint8_t* TextBuffer::Contiguous() {
  if (block_.IsNull()) return nullptr;
  // With the gap at the end, the first Length() bytes are the whole text. The pointer holds only
  // until the next change or release.
  MoveGap(Length());
  return Base();
}

uint32_t TextBuffer::LineEnd(uint32_t pos) const {
  uint32_t n = Length();
  while (pos < n && At(pos) != '\n') ++pos;
  return std::min(pos, n);
}

// Looks at the byte before the position, so an LF belongs to the line it ends.
uint32_t TextBuffer::LineStart(uint32_t pos) const {
  pos = std::min(pos, Length());
  while (pos > 0 && At(pos - 1) != '\n') --pos;
  return pos;
}

uint32_t TextBuffer::LinesBefore(uint32_t pos) const {
  pos = std::min(pos, Length());
  const uint8_t* b = Base();
  uint32_t lines = 0;
  // Counts straight in memory on both sides of the gap, without going through At for each byte.
  uint32_t first = std::min(pos, gapStart_);
  lines += uint32_t(std::count(b, b + first, '\n'));
  if (pos > gapStart_) lines += uint32_t(std::count(b + gapStart_ + gapLen_, b + pos + gapLen_, '\n'));
  return lines;
}

uint16_t TextBuffer::WriteTo(uint16_t handle, uint32_t from, uint32_t to) const {
  to = std::min(to, Length());
  std::string chunk;
  constexpr uint32_t kStep = 16 * 1024;
  for (uint32_t p = from; p < to; p += kStep) {
    std::string part = Slice(p, std::min(to, p + kStep));
    if (ends_ == LineEnds::CrLf) {
      chunk.clear();
      for (char c : part) {
        // Each LF is widened on its own, so it does not matter where the 16K pieces are cut. A
        // piece can at most double in size.
        if (c == '\n') chunk.push_back('\r');
        chunk.push_back(c);
      }
      part.swap(chunk);
    }
    uint32_t done = 0;
    uint16_t err = pc::WriteFile(handle, part.data(), uint32_t(part.size()), done);
    if (err != pc::kDosOk) {
      pc::DosError();
      return err;
    }
    if (done != part.size()) return kDiskFull;
  }
  return pc::kDosOk;
}

}  // namespace kit
