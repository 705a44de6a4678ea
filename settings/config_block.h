// The settings record that lives inside KVN.EXE itself. Its bytes are an
// initialised object of the program, so they are in memory from the first
// instruction; StoreConfigBlock writes them back over their copy in the file.
// Every byte of the record, pad and spare bytes included, goes back exactly
// as it stands in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/short_string.h"
#include "kit/colors.h"

namespace kvn {

using ColorPair = kit::ColorPair;

// A window frame's corners, 1-based columns and rows.
struct WindowRect {
  uint8_t x1, y1, x2, y2;
};

constexpr int kAppEntries = 20;

#pragma pack(push, 1)

struct AppEntry {
  ShortString<80> AppCommand;
  uint8_t pad0;
  ShortString<30> AppName;
};

// Entries 1 to 19 carry a pad byte after the name; entry 20 does not, so the
// mouse cursor character follows it at once.
struct PaddedAppEntry {
  AppEntry entry;
  uint8_t pad1;
};

// KeyModeLabel for each KeyMode, as the info row shows it: the mode
// between half blocks (DDh, DEh; written in octal, which takes no more
// digits than its three).
constexpr const char* KeyModeLabelFor(bool altMode) { return altMode ? "\335ALT\336 " : "\335KEY\336 "; }

struct ConfigBlock {
  ShortString<8> Marker;
  uint8_t pad0009;
  ShortString<41> Banner;
  uint8_t Reserved4[4];
  PaddedAppEntry apps1to19[kAppEntries - 1];
  AppEntry app20;
  uint8_t MouseCursorChar;
  kit::ColorSet Colors;
  WindowRect FileWindow;
  WindowRect TreeWindow;
  WindowRect HelpWindow;
  uint8_t KeyMode;
  uint8_t pad096B;
  ShortString<6> KeyModeLabel;
  uint8_t pad0973;
  ShortString<255> FileMask;
  uint8_t BriefList;
  uint8_t TreeLines;
  ShortString<255> CopyTarget;
  ShortString<255> UnpackTarget;
  ShortString<255> SpareText;
  ShortString<255> EditorProgram;
  uint8_t TallScreen;
  uint8_t PauseAfterRun;
  uint8_t SkipExitPrompt;
  uint8_t pad0E79;
  ShortString<255> UnzipProgram;
  ShortString<255> LharcProgram;
  ShortString<255> ZipProgram;
  ShortString<255> PackArchive;
  ShortString<255> AppListFile;
  int32_t TreeBufferBytes;
  uint8_t SkipSameFiles;
  uint8_t SpareByte;
  uint8_t StartWithAppMenu;

  // Application menu entry k, 1 to 20.
  AppEntry& App(int k) { return k >= kAppEntries ? app20 : apps1to19[std::max(k, 1) - 1].entry; }
  const AppEntry& App(int k) const { return k >= kAppEntries ? app20 : apps1to19[std::max(k, 1) - 1].entry; }
};

#pragma pack(pop)

// clang-format off
static_assert(sizeof(ConfigBlock) == 4993);
static_assert(sizeof(AppEntry) == 0x71 && sizeof(PaddedAppEntry) == 0x72);
static_assert(offsetof(ConfigBlock, Marker)           == 0x0000);
static_assert(offsetof(ConfigBlock, Banner)           == 0x000A);
static_assert(offsetof(ConfigBlock, Reserved4)        == 0x0034);
static_assert(offsetof(ConfigBlock, apps1to19)        == 0x0038);
static_assert(offsetof(ConfigBlock, apps1to19) + offsetof(AppEntry, AppName) == 0x008A);
static_assert(offsetof(ConfigBlock, app20)            == 0x0038 + 0x72 * 19);
static_assert(offsetof(ConfigBlock, MouseCursorChar)  == 0x091F);
static_assert(offsetof(ConfigBlock, Colors)           == 0x0920);
static_assert(offsetof(ConfigBlock, FileWindow)       == 0x095E);
static_assert(offsetof(ConfigBlock, TreeWindow)       == 0x0962);
static_assert(offsetof(ConfigBlock, HelpWindow)       == 0x0966);
static_assert(offsetof(ConfigBlock, KeyMode)          == 0x096A);
static_assert(offsetof(ConfigBlock, KeyModeLabel)     == 0x096C);
static_assert(offsetof(ConfigBlock, FileMask)         == 0x0974);
static_assert(offsetof(ConfigBlock, BriefList)        == 0x0A74);
static_assert(offsetof(ConfigBlock, TreeLines)        == 0x0A75);
static_assert(offsetof(ConfigBlock, CopyTarget)       == 0x0A76);
static_assert(offsetof(ConfigBlock, UnpackTarget)     == 0x0B76);
static_assert(offsetof(ConfigBlock, SpareText)        == 0x0C76);
static_assert(offsetof(ConfigBlock, EditorProgram)    == 0x0D76);
static_assert(offsetof(ConfigBlock, TallScreen)       == 0x0E76);
static_assert(offsetof(ConfigBlock, PauseAfterRun)    == 0x0E77);
static_assert(offsetof(ConfigBlock, SkipExitPrompt)   == 0x0E78);
static_assert(offsetof(ConfigBlock, UnzipProgram)     == 0x0E7A);
static_assert(offsetof(ConfigBlock, LharcProgram)     == 0x0F7A);
static_assert(offsetof(ConfigBlock, ZipProgram)       == 0x107A);
static_assert(offsetof(ConfigBlock, PackArchive)      == 0x117A);
static_assert(offsetof(ConfigBlock, AppListFile)      == 0x127A);
static_assert(offsetof(ConfigBlock, TreeBufferBytes)  == 0x137A);
static_assert(offsetof(ConfigBlock, SkipSameFiles)    == 0x137E);
static_assert(offsetof(ConfigBlock, SpareByte)        == 0x137F);
static_assert(offsetof(ConfigBlock, StartWithAppMenu) == 0x1380);
// clang-format on

// The block's layout. A new version carries a user's settings into its
// fresh copy of the program only from a block of the same layout, which the
// program file states in the stamp below: raise the number whenever a field
// moves, grows, shrinks or changes its meaning. Program files made before
// the stamp hold layout 1.
constexpr int kConfigLayout = 1;
// In the program file: the tag, the layout number, a blank, the block's size.
inline constexpr std::string_view kLayoutTag = "KVN-SETTINGS-LAYOUT ";
inline constexpr std::string_view kLayoutStamp = "KVN-SETTINGS-LAYOUT 1 4993";

// The number at `at` of the stamp, and where it ends.
constexpr int StampNumber(std::string_view stamp, size_t& at) {
  int n = 0;
  while (at < stamp.size() && stamp[at] >= '0' && stamp[at] <= '9') n = n * 10 + (stamp[at++] - '0');
  return n;
}
constexpr bool StampIsOurs(std::string_view stamp) {
  if (!stamp.starts_with(kLayoutTag)) return false;
  size_t at = kLayoutTag.size();
  const int layout = StampNumber(stamp, at);
  if (at >= stamp.size() || stamp[at++] != ' ') return false;
  const int size = StampNumber(stamp, at);
  return at == stamp.size() && layout == kConfigLayout && size == int(sizeof(ConfigBlock));
}
static_assert(StampIsOurs(kLayoutStamp), "the stamp states this layout and this size");

// Pairs the program reads itself.
constexpr int kBackdropPair = 2;
constexpr int kTitlePair = 3;
constexpr int kDirectoryInfoPair = 10;
constexpr int kHotSpotPair = 14;
constexpr int kMousePair = 30;

constexpr int32_t kShippedTreeBufferBytes = 4750;  // 250 directories of 19 bytes

// The one record of the run.
ConfigBlock& Config();

// A pair of Colors for this screen: the colour byte on a colour screen, the
// mono byte otherwise.
uint8_t PairAttr(int pair);
// The colour byte alone, for the callers that take it whatever the screen.
uint8_t PairColorByte(int pair);

}  // namespace kvn
