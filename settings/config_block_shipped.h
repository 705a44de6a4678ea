// The values a fresh copy of KVN.EXE carries. Only evaluated at compile time:
// the program must hold the marker bytes exactly once (in the block itself),
// so nothing here may survive into the program as code or constant data.
// Tests include it to compare against.
#pragma once

#include <array>

#include "common/version.h"
#include "settings/config_block.h"

namespace kvn::shipped {

// clang-format off
// Colours: pair number, colour byte, mono byte.
inline constexpr uint8_t kColors[kit::kColorPairs][3] = {
  { 0, 0x07, 0x07}, { 1, 0x1E, 0x0F}, { 2, 0x1E, 0x07}, { 3, 0x1E, 0x70},
  { 4, 0x00, 0x0F}, { 5, 0x1F, 0x70}, { 6, 0x70, 0x07}, { 7, 0x1F, 0x07},
  { 8, 0x70, 0x07}, { 9, 0x1E, 0x07}, {10, 0x0E, 0x0F}, {11, 0x17, 0x07},
  {12, 0x1E, 0x07}, {13, 0x0E, 0x0F}, {14, 0xF1, 0x70}, {15, 0x4E, 0x0F},
  {16, 0x5F, 0x70}, {17, 0x71, 0x0F}, {18, 0x71, 0x0F}, {19, 0x71, 0x0F},
  {20, 0xF0, 0x70}, {21, 0x17, 0x07}, {22, 0x0E, 0x0F}, {23, 0x1F, 0x0F},
  {24, 0x7F, 0x70}, {25, 0x7F, 0x0F}, {26, 0x7F, 0x0F}, {27, 0x09, 0x70},
  {28, 0x7E, 0x07}, {29, 0x5F, 0x70}, {30, 0xCE, 0x70},
};

// Windows:                         X1  Y1  X2  Y2
inline constexpr WindowRect kFileWindow{34,  4, 79, 22};
inline constexpr WindowRect kTreeWindow{ 2,  4, 33, 22};
inline constexpr WindowRect kHelpWindow{ 5,  5, 76, 20};
// clang-format on

// 41 characters: the product and its version, centred.
inline constexpr std::string_view kTitle = "Kestravolin V" KVN_DOS_VERSION " - DOS File Manager";
static_assert(kTitle.size() <= 41);
consteval std::array<char, 41> CentredTitle() {
  std::array<char, 41> line{};
  line.fill(' ');
  const size_t lead = (line.size() - kTitle.size()) / 2;
  for (size_t i = 0; i < kTitle.size(); ++i) line[lead + i] = kTitle[i];
  return line;
}
inline constexpr std::array<char, 41> kBannerChars = CentredTitle();
inline constexpr std::string_view kBanner{kBannerChars.data(), kBannerChars.size()};

// Its result carries the marker: in the program it initialises the block and
// nothing else, or the program file would hold the marker twice. The single
// values above may be used anywhere.
consteval ConfigBlock Build() {
  ConfigBlock b{};
  // The marker is spelt here and nowhere else in the program.
  b.Marker.Set("KESTRAVO");
  b.Banner.Set(kBanner);
  b.MouseCursorChar = 0x01;
  for (const auto& row : kColors) b.Colors[row[0]] = kit::ColorPair{row[1], row[2]};
  b.FileWindow = kFileWindow;
  b.TreeWindow = kTreeWindow;
  b.HelpWindow = kHelpWindow;
  b.KeyMode = 0;
  b.KeyModeLabel.Set(KeyModeLabelFor(true));
  b.FileMask.Set("*.*");
  b.BriefList = 1;
  b.TreeLines = 1;
  b.TallScreen = 0;
  b.PauseAfterRun = 0;
  b.SkipExitPrompt = 0;
  b.TreeBufferBytes = kShippedTreeBufferBytes;
  b.SkipSameFiles = 1;
  b.SpareByte = 0;
  b.StartWithAppMenu = 0;
  return b;
}

}  // namespace kvn::shipped
