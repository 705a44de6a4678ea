/*
 * Overwrites a block inside an existing file: open it, find the marker that starts the block, then
 * write at the position found. The calls share one handle and one status, which keeps the first
 * error until the next open. A marker that is not there returns false with the status untouched.
 */
#include "kit/data_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/dos/errors.h"
#include "pc/dos/files.h"

namespace kit {

DataFile::~DataFile() { Close(); }

void DataFile::Fail(uint16_t code) {
  if (status_ == 0) status_ = code;
  pc::DosError();  // the status holds it; the run-time's error is not left pending
}

bool DataFile::OpenForUpdate(std::string_view name, uint32_t bufferBytes) {
  Close();
  // Cleared after Close, so that a failed close of the previous file does not count against this
  // one.
  status_ = 0;
  buffer_ = std::max<uint32_t>(bufferBytes, 256);
  uint16_t rc = pc::OpenFile(name, pc::kOpenReadWrite, handle_);
  if (rc != pc::kDosOk) {
    Fail(rc);
    return false;
  }
  open_ = true;
  return true;
}

bool DataFile::FindMarker(const void* marker, uint32_t size, uint32_t skip) {
  if (!open_ || size == 0) return false;
  const uint8_t* want = static_cast<const uint8_t*>(marker);
  uint32_t pos = 0;
  uint16_t rc = pc::SeekFile(handle_, int32_t(skip), pc::kSeekStart, pos);
  if (rc != pc::kDosOk) {
    Fail(rc);
    return false;
  }
  // The window keeps the last size-1 bytes of each piece so that a marker
  // across two pieces is still found.
  std::vector<uint8_t> window;
  uint32_t windowStart = skip;
  // Holds at least one whole marker, even when the marker is longer than the buffer size asked
  // for.
  std::vector<uint8_t> piece(std::max(buffer_, size));
  for (;;) {
    uint32_t got = 0;
    rc = pc::ReadFile(handle_, piece.data(), uint32_t(piece.size()), got);
    if (rc != pc::kDosOk) {
      Fail(rc);
      return false;
    }
    if (got == 0) return false;
    window.insert(window.end(), piece.begin(), piece.begin() + got);
    auto hit = std::search(window.begin(), window.end(), want, want + size);
    if (hit != window.end()) {
      position_ = windowStart + uint32_t(hit - window.begin());
      return true;
    }
    if (window.size() >= size) {
      // With a 4-byte marker and a first piece of 256 bytes, 253 are dropped and 3 kept, and
      // windowStart moves on by 253 to stay the file offset of window[0].
      size_t drop = window.size() - (size - 1);
      window.erase(window.begin(), window.begin() + long(drop));
      windowStart += uint32_t(drop);
    }
  }
}

bool DataFile::WriteBlock(uint32_t position, const void* data, uint32_t size) {
  if (!open_) return false;
  uint32_t pos = 0;
  uint16_t rc = pc::SeekFile(handle_, int32_t(position), pc::kSeekStart, pos);
  if (rc != pc::kDosOk) {
    Fail(rc);
    return false;
  }
  uint32_t done = 0;
  rc = pc::WriteFile(handle_, data, size, done);
  if (rc != pc::kDosOk) {
    Fail(rc);
    return false;
  }
  // DOS reports a full disk as a successful write with a smaller count, so the count is checked
  // too.
  if (done != size) {
    Fail(pc::kWriteFault);
    return false;
  }
  return true;
}

void DataFile::Close() {
  if (!open_) return;
  open_ = false;
  uint16_t rc = pc::CloseFile(handle_);
  if (rc != pc::kDosOk) Fail(rc);
}

}  // namespace kit
