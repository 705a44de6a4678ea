// A file opened for updating a data block in place: find the block by the
// byte sequence that starts it, then write the block over it. The program
// file keeps its settings this way.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

class DataFile {
 public:
  DataFile() = default;
  ~DataFile();  // closes the file
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Opens an existing file for reading and writing; false when DOS refuses
  // (read-only file, write-protected disk, sharing). `bufferBytes` is the
  // size of the pieces the search reads (at least 256).
  bool OpenForUpdate(std::string_view name, uint32_t bufferBytes = 4096);

  // Searches the file from `skip` bytes on for the first occurrence of the
  // exact byte sequence (matches across piece boundaries are found) and
  // remembers where it starts. False when it is not there.
  bool FindMarker(const void* marker, uint32_t size, uint32_t skip = 0);
  uint32_t MarkerPosition() const { return position_; }

  // Writes `size` bytes at `position`.
  bool WriteBlock(uint32_t position, const void* data, uint32_t size);

  // 0 when every step since the open succeeded, else the first DOS error
  // (or 29, write fault, for a short write).
  uint16_t Status() const { return status_; }
  void Close();

 private:
  void Fail(uint16_t code);
  uint16_t handle_ = 0;
  bool open_ = false;
  uint32_t buffer_ = 4096;
  uint32_t position_ = 0;
  uint16_t status_ = 0;
};

}  // namespace kit
