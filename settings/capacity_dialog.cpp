#include "settings/capacity_dialog.h"

#include <limits>
#include <string>

#include "common/prompt_line.h"
#include "core/main_state.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "settings/bottom_message.h"
#include "settings/drive_scan.h"
#include "settings/panes.h"

namespace kvn {
namespace {

// Turns the buffer size into the number offered and the answer back into bytes: 100 directories
// take 1900.
constexpr int32_t kEntryBytes = 19;

// Control characters count as blanks. The cast keeps characters above 0x7F from being negative and
// passing as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Pre: digits holds at least one character and no sign.
bool ReadDigits(std::string_view digits, int base, uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0 || d >= base) return false;
    value = value * base + d;
    // Checked after each digit, so `value` stays far below the 64-bit limit however long the text
    // is.
    if (value > std::numeric_limits<uint32_t>::max()) return false;
  }
  return true;
}

}  // namespace

bool ReadCapacityNumber(std::string_view text, int64_t& number) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  // One sign is taken, ahead of the base mark: "-$10" is -16, while "$-10" fails at its digits.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  bool hex = false;
  if (!text.empty() && text.front() == '$') {
    hex = true;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    text.remove_prefix(2);
  } else if (text.size() > 1 && (text.back() == 'H' || text.back() == 'h')) {
    hex = true;
    text.remove_suffix(1);
  }
  if (!ReadDigits(text, hex ? 16 : 10, value)) return false;
  if (hex) {
    // A hexadecimal number is a 32-bit pattern: $FFFFFFFF is -1.
    number = static_cast<int32_t>(static_cast<uint32_t>(value));
  } else {
    // Decimal input ends at 2147483647, with or without a minus, since the sign is applied later.
    if (value > uint64_t(std::numeric_limits<int32_t>::max())) return false;
    number = static_cast<int64_t>(value);
  }
  if (negative) number = -number;
  return true;
}

CapacityAnswer ApplyCapacityAnswer(std::string_view text, int32_t treeBufferBytes) {
  // Unreadable text and negative numbers keep this answer: the same size and no rebuild.
  CapacityAnswer answer{treeBufferBytes, false};
  int64_t number = 0;
  if (ReadCapacityNumber(text, number)) {
    if (number > 0) {
      // A count whose bytes do not fit the signed 32-bit field would wrap
      // to a negative buffer and lose the tree; the tree cuts the buffer to
      // 65521 bytes anyway, so the largest count that fits is as good.
      constexpr int64_t kMostEntries = std::numeric_limits<int32_t>::max() / kEntryBytes;
      // The limit is 2147483647 / 19 = 113025455 entries, which take 2147483645 bytes.
      if (number > kMostEntries) number = kMostEntries;
      answer.treeBufferBytes = static_cast<int32_t>(number * kEntryBytes);
      answer.rebuildTree = true;
    } else if (number == 0) {
      answer.treeBufferBytes = kShippedTreeBufferBytes;
    }
  }
  // Catches a stored size of 0 that an unreadable or negative answer left in place.
  if (answer.treeBufferBytes == 0) answer.treeBufferBytes = kShippedTreeBufferBytes;
  return answer;
}

void DirectoryCapacityDialog() {
  ConfigBlock& config = Config();
  std::string text = kit::NumberText(config.TreeBufferBytes / kEntryBytes);
  int height = kit::ScreenHeight();
  char drive = Main().CurrentDrive;
  std::string driveText = std::string(1, drive) + ":";
  kit::FillCells(height, 1, kit::ScreenWidth(), ' ', 0x07);
  kit::WriteAt("Scanning drive ", height, 1, PairColorByte(kTitlePair));
  int32_t count = CountDirectories(driveText + "\\");
  kit::WriteAt("Drive (" + driveText + ") =" + kit::NumberText(count) + " directories.", height - 1, 1, 0x0F);
  // After Esc the text is the number offered, and it is read all the same.
  bool accepted = false;
  common::PromptLine("Number of directories for Drive (" + driveText + ") ? ", text, height, 1, 80, 9, accepted);
  CapacityAnswer answer = ApplyCapacityAnswer(text, config.TreeBufferBytes);
  config.TreeBufferBytes = answer.treeBufferBytes;
  if (!answer.rebuildTree) return;
  TreePaneList* old = TreePane();
  bool active = old && old->Active();
  bool shown = old && old->OnScreen();
  DisposeTreePane();
  CreateTreePane();
  TreePaneList* tree = TreePane();
  tree->SetActive(active);
  BottomMessage(ScanningMessage(drive));
  tree->ReadIfDue();
  if (shown) tree->Draw();
}

}  // namespace kvn
