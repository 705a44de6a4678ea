// Writing the settings back into the program file, so that the next start
// begins with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kvn {

struct ConfigBlock;

// The directory that was current when the program started (before start-up
// moved to the root); searched for the program file after the current one.
void SetProgramStartDir(std::string_view dir);
const std::string& ProgramStartDir();

enum class StoreResult : uint8_t {
  NotFound,      // no program file found: nothing is shown
  CannotModify,  // read-only, write-protected, cannot be opened
  NoMarker,      // the file holds no configuration block
  WriteFailed,   // the new copy could not be written or put in place
  Stored,
};

// Where the program file is: the current directory, the start-up
// directory, then PATH. False when it is in none of them.
bool LocateProgramFile(std::string& fullName);

// Where `block`'s copy stands in a program file's bytes: the first place of
// its marker, when the whole block fits after it (a block cut off by the
// end of the file is not there).
std::optional<size_t> FindConfigBlock(std::span<const uint8_t> image, const ConfigBlock& block);

// Replaces the block's bytes in the program file with the in-memory block.
// The file is never written in place: a complete new copy is written beside
// it and put in its place, so a failed store leaves the old file whole.
// A file that already holds the block byte for byte is left as it is.
StoreResult WriteConfigBlock();

// The bottom-row message of a result (empty for NotFound) and its attribute.
std::string_view StoreMessage(StoreResult result);
uint8_t StoreMessageAttr(StoreResult result);

// The DOS error behind the last WriteConfigBlock that did not store, or 0.
uint16_t LastStoreCause();

// The whole store as the user sees it: the bottom row blanked, the store,
// its message for 500 ms, the row blanked again. `atExit`: a failure is
// also written to standard error, to be read once the screen is gone.
void StoreConfigBlock(bool atExit = false);

}  // namespace kvn
