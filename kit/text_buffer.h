// The editor's text: one block of the PC's heap holding the bytes with a
// gap at the place of the last change. Line ends are single LFs inside;
// a file whose every LF came after a CR is read and written with CR LF, any
// other file exactly as it is, so what is not changed is written back byte
// for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/errors.h"
#include "pc/machine/memory.h"

namespace kit {

enum class LineEnds : uint8_t { Lf, CrLf };

class TextBuffer {
 public:
  // What the heap keeps free for windows and dialogs while a text is open.
  static constexpr uint32_t kHeapReserve = 24 * 1024;
  // The least room a text gets beyond its own bytes.
  static constexpr uint32_t kMinRoom = 1024;

  TextBuffer() = default;
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // The largest file the heap can take now.
  static uint32_t LargestFile();

  // Reads the file; nothing is taken from the heap when it cannot fit
  // (error 8), or when DOS refuses it (its error).
  uint16_t Load(std::string_view dosName);
  // An empty text (the heap's room taken all the same); false without room.
  bool Reset(LineEnds ends = LineEnds::CrLf);
  void Release();

  uint32_t Length() const { return capacity_ - gapLen_; }
  uint32_t Room() const { return gapLen_; }
  LineEnds Ends() const { return ends_; }
  uint8_t At(uint32_t pos) const;
  std::string Slice(uint32_t from, uint32_t to) const;
  // Replaces `count` bytes at `pos` with `text`; false (nothing changed)
  // when the heap block has no room for it.
  bool Replace(uint32_t pos, uint32_t count, std::string_view text);
  // The text from `from` on, made contiguous, for searching.
  const uint8_t* Contiguous();

  // The position of the LF that ends the line holding `pos` (Length() for
  // the last line), and the line's first byte.
  uint32_t LineEnd(uint32_t pos) const;
  uint32_t LineStart(uint32_t pos) const;
  // Lines before `pos` (the line number of `pos` minus 1).
  uint32_t LinesBefore(uint32_t pos) const;

  // Writes the text, with its line ends, into an open handle; the DOS
  // error, or 39 when the disk took less than was given (a full disk).
  uint16_t WriteTo(uint16_t handle, uint32_t from, uint32_t to) const;
  // The bytes of a file as this text would hold them.
  static std::string Inside(std::string_view fileBytes, LineEnds ends);

 private:
  uint8_t* Base() const { return pc::Mem(block_); }
  void MoveGap(uint32_t pos);

  pc::FarPtr block_{};
  uint32_t capacity_ = 0;
  uint32_t gapStart_ = 0, gapLen_ = 0;
  LineEnds ends_ = LineEnds::CrLf;
};

// A short write: the disk is full.
constexpr uint16_t kDiskFull = pc::kDiskFull;

}  // namespace kit
