// A file read through a DOS handle in windows of its bytes, so a file of
// any size opens at once and any part of it is reached without reading
// what lies before. The browser's lines are cut from it here: a line ends
// at LF (a CR right before it belongs to the line end), and a line longer
// than kMaxPiece bytes is shown as pieces of that length.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class FileWindow {
 public:
  static constexpr uint32_t kChunk = 64 * 1024;
  // The longest piece of a line shown on one screen row (sideways scrolling
  // reaches all of it).
  static constexpr uint32_t kMaxPiece = 2048;
  // How far back a line's start is looked for; a longer line's pieces are
  // taken on a grid of kMaxPiece from the file's start.
  static constexpr uint32_t kMaxLookBack = kChunk;

  FileWindow() = default;
  ~FileWindow();
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // Opens the file for reading (deny-write, so nobody changes it under the
  // view). Returns the DOS error (0 when open).
  uint16_t Open(std::string_view dosName);
  void Close();
  // The size DOS gives (FFFFFFFFh for 4 GB and more: the view ends there).
  uint32_t Size() const { return size_; }
  // The last read error, 0 when every read went well.
  uint16_t ReadError() const { return readError_; }

  // The byte at `offset` (< Size()); 0 where the file cannot be read.
  uint8_t At(uint32_t offset);
  // Up to `count` bytes from `offset`.
  std::string Bytes(uint32_t offset, uint32_t count);

  // Lines: `start` is always the first byte of a piece.
  // The start of the piece after the one at `start` (Size() after the last).
  uint32_t NextPiece(uint32_t start);
  // The start of the piece before the one at `start` (0 stays 0).
  uint32_t PrevPiece(uint32_t start);
  // The start of the piece that holds `offset`.
  uint32_t PieceHolding(uint32_t offset);
  // The bytes of the piece at `start` without its line end; `endsLine` is
  // true when an LF (or the end of the file) ends the line there.
  std::string Piece(uint32_t start, bool* endsLine = nullptr);
  // The start of line `number` (1-based); false past the last line, with
  // `start` on the last line.
  bool LineStart(uint32_t number, uint32_t& start);

  // The next match of `pattern` from `from` on (forward) or the last one
  // that starts before `from` (backward). Letters match either case when
  // `anyCase`. False when there is none.
  bool Find(std::string_view pattern, uint32_t from, bool forward, bool anyCase, uint32_t& at);

  // Asked between windows of the long walks (Find, LineStart); true stops
  // the walk there, and Stopped() tells it did.
  void SetStopCheck(std::function<bool()> check) { stop_ = std::move(check); }
  bool Stopped() const { return stopped_; }

 private:
  struct Slot {
    uint32_t base = 0xFFFFFFFF;
    uint32_t length = 0;
    uint64_t used = 0;
    std::vector<uint8_t> bytes;
  };
  Slot& Load(uint32_t offset);
  uint32_t ReadInto(uint32_t offset, uint8_t* out, uint32_t count);
  // The first byte of the LF-ended line that holds `offset`, or the grid
  // fallback when no LF lies within kMaxLookBack before it.
  uint32_t LineAnchor(uint32_t offset);

  uint16_t handle_ = 0;
  uint32_t size_ = 0;
  uint16_t readError_ = 0;
  std::array<Slot, 3> slots_;
  uint64_t tick_ = 0;
  std::function<bool()> stop_;
  bool stopped_ = false;
  bool StopNow() { return stopped_ = stop_ && stop_(); }
};

}  // namespace kit
