// Changing the date, the time and the attributes (R, H, S, A) of files.
//
// The change is carried as text, the same the user typed and reads in the
// question: the date, the time and all four attributes, e.g.
// "12-24-2026 10:30:00 R..A". Every file it is applied to gets exactly
// these values. An empty text changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

// "12-24-2026 10:30:00 R..A" and back: false, with `why` set, for a date or
// time that does not exist or attributes other than RHSA and dots.
std::string FieldsText(uint32_t stamp, uint8_t attr);
bool ParseFields(std::string_view text, uint32_t& stamp, uint8_t& attr, std::string& why);

// Asks on the bottom rows for the date, time and attributes of `name`,
// starting from its own, until they are valid or the user leaves with Esc.
// `changeSpec` gets what was typed (empty after Esc); `apply` 1 applies it
// to the file at once.
void AskDateTimeAttr(std::string_view name, std::string& changeSpec, uint8_t apply);

// Gives `name` the date, time and attributes of `changeSpec`, after a
// question when `askEach` is 1: all of them or, when the host refuses one,
// none (a failure names the file and the reason and waits for a key; where
// even the way back fails it says what was changed).
void ApplyDateTimeAttr(std::string_view name, std::string_view changeSpec, uint8_t askEach);

// The attributes command with marked files: the values asked once, the
// confirmation with the change in it, then every marked file in turn (Esc
// between files stops, the rest stays marked). `onlyAsk` other than 0 stops
// after the questions. True when a file may have changed.
bool ChangeDateTimeAttr(uint8_t onlyAsk);

}  // namespace kvn::ovr
