// The command codes the panes return to the command loop. 3 and 4 are the
// pack's own select and quit; from 200 on they are the program's, bound to
// keys in the pick lists' shared table, so the applications menu receives the
// same code for the same key.
#pragma once

#include <cstdint>

namespace kvn::command {

// clang-format off
// name                          code    what the loop does with it
constexpr uint16_t kSelect           = 3;    // open: the file, or the tree's directory
constexpr uint16_t kQuit             = 4;    // tree: leave; file pane: back to the tree
constexpr uint16_t kMouse            = 134;  // a click the pane left to the loop
constexpr uint16_t kMouseOther       = 241;  // the same, outside the pane
constexpr uint16_t kOperation200     = 200;
constexpr uint16_t kEdit             = 201;
constexpr uint16_t kDrive            = 202;
constexpr uint16_t kDelete           = 203;
constexpr uint16_t kRename           = 204;
constexpr uint16_t kCopy             = 205;
constexpr uint16_t kOperation206     = 206;
constexpr uint16_t kOperation207     = 207;
constexpr uint16_t kMove             = 208;
constexpr uint16_t kPrint            = 209;
constexpr uint16_t kRun              = 210;
constexpr uint16_t kRescan           = 211;
constexpr uint16_t kListStyle        = 212;
constexpr uint16_t kMarkAll          = 213;
constexpr uint16_t kOperation214     = 214;
constexpr uint16_t kZoom             = 215;
constexpr uint16_t kPrintToo         = 216;
constexpr uint16_t kAppMenu          = 217;
constexpr uint16_t kOperation218     = 218;
constexpr uint16_t kDosShell         = 219;
constexpr uint16_t kAttributes       = 221;
constexpr uint16_t kLineFeed         = 222;
constexpr uint16_t kFormFeed         = 223;
constexpr uint16_t kConfig           = 225;
constexpr uint16_t kOperation226     = 226;
constexpr uint16_t kCapacity         = 227;  // the directory capacity dialog
constexpr uint16_t kMark             = 230;
constexpr uint16_t kBrowse           = 231;
constexpr uint16_t kOperation233     = 233;
constexpr uint16_t kEditToo          = 236;
constexpr uint16_t kUncompress       = 237;
constexpr uint16_t kIgnored          = 238;
constexpr uint16_t kSwitchPane       = 242;
constexpr uint16_t kSwitchPaneBack   = 243;
constexpr uint16_t kMenu             = 244;
constexpr uint16_t kDeleteOne        = 245;
constexpr uint16_t kExit             = 248;
constexpr uint16_t kCompress         = 249;
// clang-format on

}  // namespace kvn::command

namespace kvn::hotspot {

// The frame items' codes; 7, 8 and 9 the pack carries out itself.
// clang-format off
constexpr uint8_t kZoomItem    = 9;
constexpr uint8_t kMarkAllItem = 10;   // "▌√│"
constexpr uint8_t kOpenItem    = 11;   // "V│"
constexpr uint8_t kAppItem     = 12;   // "APP│"
constexpr uint8_t kRunItem     = 13;   // "X▐"
constexpr uint8_t kCloseItem   = 14;   // "-"
// clang-format on

}  // namespace kvn::hotspot
