#include "programs/archivers/zip_scan.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/files.h"
#include "programs/archivers/dos_io.h"

namespace pc::archivers {

namespace {

uint64_t Le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

constexpr uint64_t kMostDirectory = 1u << 30;  // a central directory larger than this is not read

class Reader {
 public:
  explicit Reader(uint16_t handle) : handle_(handle) { SeekFile(handle, 0, kSeekEnd, size_); }
  uint64_t size() const { return size_; }
  uint16_t error() const { return error_; }
  bool At(uint64_t at, size_t n, std::vector<uint8_t>& out) {
    out.resize(n);
    uint32_t position = 0, got = 0;
    if (at + n > size_) return false;
    if (uint16_t rc = SeekFile(handle_, int32_t(at), kSeekStart, position)) return error_ = rc, false;
    for (size_t done = 0; done < n; done += got) {
      if (uint16_t rc = ReadFile(handle_, out.data() + done, uint32_t(std::min<size_t>(n - done, 1u << 24)), got))
        return error_ = rc, false;
      if (got == 0) return false;
    }
    return true;
  }

 private:
  uint16_t handle_;
  uint16_t error_ = 0;
  uint32_t size_ = 0;
};

// The scan itself, of an open archive.
ZipScan Scan(Reader& r) {
  ZipScan out;
  // The end record: the last "PK\5\6" of the last 64 KB and 22 bytes.
  const uint64_t tailSize = std::min<uint64_t>(r.size(), 65535 + 22);
  std::vector<uint8_t> tail, buf;
  if (tailSize < 22 || !r.At(r.size() - tailSize, size_t(tailSize), tail)) return out;
  size_t at = tailSize - 22 + 1;
  do {
    --at;
  } while (at > 0 && std::memcmp(&tail[at], "PK\5\6", 4) != 0);
  if (std::memcmp(&tail[at], "PK\5\6", 4) != 0) return out;
  const uint64_t endAt = r.size() - tailSize + at;
  uint64_t entries = Le(&tail[at + 10], 2), dirSize = Le(&tail[at + 12], 4), dirOffset = Le(&tail[at + 16], 4);
  uint64_t dirEnd = endAt;
  if (entries == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
    // Zip64: the locator before the end record names the larger one.
    if (endAt < 20 || !r.At(endAt - 20, 20, buf) || std::memcmp(buf.data(), "PK\6\7", 4) != 0) return out;
    dirEnd = Le(&buf[8], 8);
    if (!r.At(dirEnd, 56, buf) || std::memcmp(buf.data(), "PK\6\6", 4) != 0) return out;
    entries = Le(&buf[32], 8);
    dirSize = Le(&buf[40], 8);
    dirOffset = Le(&buf[48], 8);
  }
  if (dirSize > dirEnd || dirSize > kMostDirectory) return out;
  // Where the directory lies says how far a prefix (a self-extractor) has
  // moved every offset.
  const uint64_t dirAt = dirEnd - dirSize;
  const int64_t shift = int64_t(dirAt) - int64_t(dirOffset);
  std::vector<uint8_t> dir;
  if (!r.At(dirAt, size_t(dirSize), dir)) return out;
  size_t p = 0;
  for (uint64_t k = 0; k < entries; ++k) {
    if (p + 46 > dir.size() || std::memcmp(&dir[p], "PK\1\2", 4) != 0)
      return {};  // nothing of a directory that is not whole
    const size_t nameLength = size_t(Le(&dir[p + 28], 2)), extraLength = size_t(Le(&dir[p + 30], 2)),
                 commentLength = size_t(Le(&dir[p + 32], 2));
    if (p + 46 + nameLength + extraLength + commentLength > dir.size())
      return {};  // nothing of a directory that is not whole
    const std::string_view name(reinterpret_cast<const char*>(&dir[p + 46]), nameLength);
    out.nulInName.push_back(name.find('\0') != std::string_view::npos);
    const uint16_t flags = uint16_t(Le(&dir[p + 8], 2));
    if ((flags & 0x800) && !IsUtf8(name)) {
      uint64_t local = Le(&dir[p + 42], 4);
      if (local == 0xFFFFFFFF) {
        // The offset is in the Zip64 field, after the sizes that need it.
        const uint8_t* extra = &dir[p + 46 + nameLength];
        for (size_t e = 0; e + 4 <= extraLength;) {
          const size_t length = size_t(Le(extra + e + 2, 2));
          if (Le(extra + e, 2) == 0x0001) {
            size_t field =
                4 + (Le(&dir[p + 24], 4) == 0xFFFFFFFF ? 8 : 0) + (Le(&dir[p + 20], 4) == 0xFFFFFFFF ? 8 : 0);
            if (field + 8 <= length + 4 && e + field + 8 <= extraLength) local = Le(extra + e + field, 8);
            break;
          }
          e += 4 + length;
        }
      }
      const uint64_t entryAt = dirAt + p;
      out.patches.push_back({entryAt + 5, 3});  // made on Unix
      out.patches.push_back({entryAt + 9, uint8_t((flags >> 8) & ~0x08)});
      const uint64_t localAt = uint64_t(int64_t(local) + shift);
      if (local != 0xFFFFFFFF && r.At(localAt, 8, buf) && std::memcmp(buf.data(), "PK\3\4", 4) == 0)
        out.patches.push_back({localAt + 7, uint8_t(buf[7] & ~0x08)});
    }
    p += 46 + nameLength + extraLength + commentLength;
  }
  // Entries that share a local header (or a header laid over another's)
  // would give one byte twice: once is enough, and the same each time.
  std::sort(out.patches.begin(), out.patches.end());
  out.patches.erase(std::unique(out.patches.begin(), out.patches.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    out.patches.end());
  out.ok = true;
  return out;
}

}  // namespace

ZipScan ScanZip(const std::string& path, bool longNames) {
  uint16_t handle = 0;
  if (uint16_t rc = OpenForReading(path, longNames, kOpenRead | kShareDenyNone, handle)) return ZipScan{.error = rc};
  DosFile file(handle);
  Reader r(handle);
  ZipScan out = Scan(r);
  // A read that failed says nothing of what was not read.
  if (r.error() != 0) out = ZipScan{.error = r.error()};
  return out;
}

}  // namespace pc::archivers
