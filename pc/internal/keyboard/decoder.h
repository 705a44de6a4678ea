// Terminal input to PC events: the bytes a terminal sends for keys and mouse
// reports, turned into BIOS key codes and mouse driver events.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/internal/bios/input.h"

namespace pc {

class KeyDecoder {
 public:
  // Bytes may stop inside a sequence; the rest is kept for the next Feed.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // The Esc timeout passed with bytes pending: a lone Esc is a key, a
  // sequence cut short is dropped.
  void Timeout(std::vector<InputEvent>& out);
  bool Pending() const { return !pending_.empty(); }

  // Mouse buttons the decoder believes held (an X10 release names none).
  uint8_t HeldButtons() const { return held_; }

 private:
  enum class Step { Done, NeedMore, Drop };
  Step Decode(std::string_view s, size_t& used, std::vector<InputEvent>& out);
  Step DecodeEscape(std::string_view s, size_t& used, std::vector<InputEvent>& out);
  Step DecodeCsi(std::string_view s, size_t& used, std::vector<InputEvent>& out);
  Step DecodeSs3(std::string_view s, size_t& used, std::vector<InputEvent>& out);
  Step DecodeUtf8(std::string_view s, size_t& used, std::vector<InputEvent>& out);
  void MouseReport(int code, int x, int y, bool release, std::vector<InputEvent>& out);
  void KeyOut(uint16_t code, uint8_t mods, std::vector<InputEvent>& out);

  std::string pending_;
  bool skipping_ = false;     // inside a sequence too long to be one of ours
  bool lockReports_ = false;  // the terminal answered that its key reports carry the lock states
  uint8_t held_ = 0;
};

}  // namespace pc
