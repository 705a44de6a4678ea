// The directory capacity dialog: counts the directories of the current drive,
// asks how many the tree may hold and rebuilds the tree pane with the new
// buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/config_block.h"

namespace kvn {

// Reads the user's answer as the pack's number conversion does: decimal
// digits, or hexadecimal with a leading "$" or "0x" or a trailing "H";
// surrounding blanks ignored. False when it is not a number of 32 bits.
bool ReadCapacityNumber(std::string_view text, int64_t& number);

// What the answer does to the buffer size.
struct CapacityAnswer {
  int32_t treeBufferBytes = kShippedTreeBufferBytes;
  bool rebuildTree = false;
};
CapacityAnswer ApplyCapacityAnswer(std::string_view text, int32_t treeBufferBytes);

// Shows "Drive (C:) =N directories.", prompts for the new number and
// rebuilds the tree pane when it is positive.
void DirectoryCapacityDialog();

}  // namespace kvn
