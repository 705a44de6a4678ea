#include "ovr/rename_entry.h"

#include "common/prompt_line.h"
#include "kit/dos_error_words.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/video/video.h"

namespace kvn::ovr {

namespace {
constexpr uint8_t kErrorAttr = 0x4E;
constexpr int kNameField = 12;   // 8.3

void BlankBottomRows() {
  int w = kit::ScreenWidth(), h = kit::ScreenHeight();
  kit::FillCells(h - 1, 1, 2 * w, ' ', 0x07);
}

// A root ("C:\") has no name of its own to change.
bool IsRoot(std::string_view name) { return kit::FilePart(name).empty(); }
}  // namespace

std::string DosErrorText(uint16_t code) { return kit::DosErrorWords(code); }

void EntryFailure(std::string_view text) {
  int h = kit::ScreenHeight();
  pc::Bell();
  BlankBottomRows();
  kit::WriteAt(kit::CutTo(text, size_t(kit::ScreenWidth())), h, 1, kErrorAttr);
  kit::FlushMouseQueue();
  kit::ReadKeyOrButton();
  kit::WaitForButtonRelease();
  BlankBottomRows();
}

bool ListingOutOfDate(uint16_t code) {
  return code == pc::kFileNotFound || code == pc::kPathNotFound || code == pc::kEntryChanged;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.find_first_of("\\/:*?") != std::string_view::npos) return false;
  if (name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && ext.size() <= 3 && ext.find('.') == std::string_view::npos;
}

bool RenameEntry(std::string_view name) {
  if (name.empty()) return false;
  const std::string old = kit::FilePart(name);
  if (old == "." || old == "..") return false;   // the list's way up, not an entry
  if (IsRoot(name)) {
    EntryFailure(" THE ROOT DIRECTORY CANNOT BE RENAMED ! ");
    return false;
  }
  int h = kit::ScreenHeight();
  BlankBottomRows();
  std::string text = old;
  bool accepted = false;
  common::PromptLine(" RENAME " + old + " TO: ", text, h, 1, kNameField, kNameField + 1, accepted);
  BlankBottomRows();
  text = kit::Trim(text);
  if (!accepted || text.empty() || kit::EqualNoCase(text, old)) return false;
  if (!IsPlainName(text)) {
    EntryFailure(" " + text + " IS NOT A VALID NAME ! ");
    return false;
  }
  // The new name stays beside the old one: the rename never moves the entry.
  std::string target = kit::AddBackslash(kit::DirPart(name)) + kit::UpperCase(text);
  uint16_t err = pc::RenameFile(name, target);
  pc::DosError();
  if (err != pc::kDosOk) {
    EntryFailure(" UNABLE TO RENAME " + old + ": " + DosErrorText(err) + " ! ");
    return ListingOutOfDate(err);
  }
  return true;
}

}  // namespace kvn::ovr
