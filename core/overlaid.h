// The overlaid routines: their code lives in KVN.OVR and is reached through
// the record of entry points its table points at. The program calls them by
// the names below, which go through that record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/colors.h"

namespace kit {
class Menu;
class HelpLine;
}  // namespace kit

namespace kvn {

constexpr int kMaxOverlaidModules = 8;

// What a file operation's front end changed, for the panes to read again.
constexpr uint8_t kFilesChanged = 0x01;
constexpr uint8_t kTreeChanged = 0x02;

// The record KVN.OVR's entry table points at. Program and overlay come from
// one build, so the layout is the same on both sides; its size is checked.
struct OverlaidEntries {
  // The modules' initialisation entries in module order (null: none).
  const char* moduleNames[kMaxOverlaidModules];
  void (*moduleInit[kMaxOverlaidModules])();
  int moduleCount;

  // The overlaid operations, as core/overlaid.def lists them. A result type
  // and a parameter list cannot stand in parentheses.
  // NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KVN_OVERLAID(name, result, parameters, arguments, fallback) result(*name) parameters;
#include "core/overlaid.def"
#undef KVN_OVERLAID
};

// Opens KVN.OVR as start-up's first step and places it in expanded memory.
// On failure the messages are written to standard output and the exit code
// (1) is returned; 0 when the overlaid routines can be used.
int OpenOverlayFile();

// Runs each module's initialisation entry once, in module order.
void InitOverlaidModules();

// The record in use (null before the overlay file is open). Tests that link
// the overlaid modules directly hand their record in here.
const OverlaidEntries* Overlaid();
void UseOverlaidEntries(const OverlaidEntries* entries);

// The overlaid operations. Before the overlay file is open they do nothing
// and give empty results.
#define KVN_OVERLAID(name, result, parameters, arguments, fallback) result name parameters;
#include "core/overlaid.def"
#undef KVN_OVERLAID

}  // namespace kvn
