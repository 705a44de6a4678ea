// Changing the date, the time and the attributes (R, H, S, A) of files.
//
// The change is carried as text, the same the user reads in the question:
// only what changes, e.g. "12-24-2026 10:30:00 +R -H". An empty
// text changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvn::ovr {

// The change a text stands for.
struct DateTimeAttrChange {
  std::optional<uint16_t> date;  // packed DOS date
  std::optional<uint16_t> time;  // packed DOS time
  uint8_t set = 0;               // attribute bits to set (R 01h, H 02h, S 04h, A 20h)
  uint8_t clear = 0;             // and to clear
  bool Empty() const { return !date && !time && set == 0 && clear == 0; }
};
std::string ChangeText(const DateTimeAttrChange& change);
// False for a text that is not a change.
bool ParseChange(std::string_view text, DateTimeAttrChange& change);

// "12-24-2026 10:30:00 R..A" and back: false, with `why` set, for a date or
// time that does not exist or attributes other than RHSA and dots.
std::string FieldsText(uint32_t stamp, uint8_t attr);
bool ParseFields(std::string_view text, uint32_t& stamp, uint8_t& attr, std::string& why);

// Asks on the bottom rows for the date, time and attributes of `name`,
// starting from its own, until they are valid or the user leaves with Esc.
// `changeSpec` gets what differs from the file (empty after Esc or when
// nothing differs); `apply` 1 applies it to the file at once.
void AskDateTimeAttr(std::string_view name, std::string& changeSpec, uint8_t apply);

// Applies `changeSpec` to `name`, after a question when `askEach` is 1. A
// failure names the file and the reason and waits for a key.
void ApplyDateTimeAttr(std::string_view name, std::string_view changeSpec, uint8_t askEach);

// The attributes command with marked files: the values asked once, the
// confirmation with the change in it, then every marked file in turn (Esc
// between files stops, the rest stays marked). `onlyAsk` other than 0 stops
// after the questions. True when a file may have changed.
bool ChangeDateTimeAttr(uint8_t onlyAsk);

}  // namespace kvn::ovr
