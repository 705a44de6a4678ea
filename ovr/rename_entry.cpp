#include "ovr/rename_entry.h"

#include <algorithm>

#include "common/prompt_line.h"
#include "kit/dos_error_words.h"
#include "kit/host_names.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_exact.h"
#include "pc/dos/long_names.h"
#include "pc/video/video.h"

namespace kvn::ovr {

namespace {
constexpr uint8_t kErrorAttr = 0x4E;
constexpr int kNameField = 12;  // 8.3

void BlankBottomRows() {
  int w = kit::ScreenWidth(), h = kit::ScreenHeight();
  // One fill covers both rows: it starts at the first cell of the last row but one and runs on for
  // two widths, 160 cells on an 80-column screen.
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
  // Mouse events from before the message are dropped so that they cannot dismiss it unread. The
  // wait for the release below keeps the dismissing click from lasting into what follows.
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
  // The split is at the first dot. A.B.C leaves B.C, which is 3 characters long and fails only on
  // the search for a second dot; .TXT fails on its empty base.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && ext.size() <= 3 && ext.find('.') == std::string_view::npos;
}

namespace {

// The rename of `old` refused with `err`, said; true where the pane is to
// be read again.
bool RenameFailed(const std::string& old, uint16_t err) {
  EntryFailure(" UNABLE TO RENAME " + old + ": " + DosErrorText(err) + " ! ");
  return ListingOutOfDate(err);
}

// A name typed for the host: no separator, drive colon or wildcard, no
// control character, and one the long services take.
bool IsLongName(std::string_view typed) {
  if (typed.find_first_of("\\/:*?") != std::string_view::npos) return false;
  for (char c : typed)
    if (uint8_t(c) < 0x20 || c == 0x7F) return false;
  return kit::UsableHostName(kit::HostSpelling(typed));
}

// The rename where the PC has the long-name services: the field offers the
// entry's host name (where the screen can show it exactly) and takes up to
// a host name's length, letters as typed; the host gets the name as typed,
// so a change of case alone is a rename too, and a name that differs from
// another only in case is made beside it.
bool RenameToHostName(std::string_view name, const std::string& old, const std::string& hostName) {
  const int h = kit::ScreenHeight();
  BlankBottomRows();
  const std::string prompt = " RENAME " + old + " TO: ";
  // A name the screen cannot show exactly is offered by its 8.3 name, which
  // left as it is changes nothing either.
  const std::string offered = kit::ShownExactly(hostName) ? kit::ScreenSpelling(hostName) : old;
  std::string text = offered;
  bool accepted = false;
  const int width = std::max(kNameField + 1, kit::ScreenWidth() - int(prompt.size()) - 1);
  common::PromptLineAsTyped(prompt, text, h, 1, int(pc::kMaxLongName), width, accepted);
  BlankBottomRows();
  text = kit::Trim(text);
  const std::string wanted = kit::HostSpelling(text);
  if (!accepted || text.empty() || wanted == hostName || text == offered) return false;
  if (wanted.size() > pc::kMaxLongName) {
    EntryFailure(" THE NAME IS LONGER THAN " + std::to_string(pc::kMaxLongName) + " BYTES ON THE HOST ! ");
    return false;
  }
  if (!IsLongName(text)) {
    EntryFailure(" " + kit::CutTo(text, 50) + " IS NOT A VALID NAME ! ");
    return false;
  }
  const std::string target = kit::JoinPath(kit::DirPart(name), wanted);
  uint16_t err = pc::LongRenameFile(name, target);
  pc::DosError();
  if (err == pc::kAccessDenied) {
    pc::ExactEntry there;
    if (pc::LongFindExact(target, there) == pc::kDosOk) {
      pc::DosError();
      EntryFailure(" UNABLE TO RENAME " + old + ": " + kit::CutTo(text, 40) + " EXISTS ! ");
      return false;
    }
    pc::DosError();
  }
  if (err != pc::kDosOk) return RenameFailed(old, err);
  return true;
}

}  // namespace

bool RenameEntry(std::string_view name) {
  if (name.empty()) return false;
  const std::string old = kit::FilePart(name);
  if (old == "." || old == "..") return false;  // the list's way up, not an entry
  if (IsRoot(name)) {
    EntryFailure(" THE ROOT DIRECTORY CANNOT BE RENAMED ! ");
    return false;
  }
  if (kit::LongNamesOn(name)) {
    std::string hostPath;
    const uint16_t looked = pc::HostNameOf(name, hostPath);
    pc::DosError();
    if (looked == pc::kDosOk) return RenameToHostName(name, old, kit::HostBaseName(hostPath));
    // Gone: the 8.3 rename says so, and the pane is read again. A name that
    // cannot be looked up is not renamed another way.
    if (looked != pc::kFileNotFound && looked != pc::kPathNotFound) return RenameFailed(old, looked);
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
  if (err != pc::kDosOk) return RenameFailed(old, err);
  return true;
}

}  // namespace kvn::ovr
