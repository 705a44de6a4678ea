/*
 * A full-screen text editor: Run draws, reads a command and passes it to HandleCommand until that
 * returns false. The cursor, the top line and the block ends are byte offsets into text_, while
 * screen columns are worked out from them because a tab covers several. Changes to the loaded text
 * go through Edit, which shifts the top line and block ends and records one undo step, but leaves
 * the cursor to its caller. Save and WriteBlock write a temporary file and exchange it for the
 * target, so a failed write does not cost the old file; a block for a device is written directly.
 */
#include "kit/editor.h"

#include <algorithm>

#include "kit/command_table.h"
#include "kit/dos_error_words.h"
#include "kit/dos_services.h"
#include "kit/host_names.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/line_editor.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_exact.h"
#include "pc/dos/long_files.h"
#include "pc/dos/long_names.h"
#include "pc/dos/replace_file.h"

namespace kit {

namespace {
// A tab leads to the next multiple of this: from column 3 to 8, from column 8 to 16. ColumnOf,
// PosAtColumn and Draw each work this out and must agree, or the cursor is drawn beside its
// character.
constexpr int kTabWidth = 8;

// F1 is the help, as everywhere.
const char kHint[] = " F2 Save ^KB ^KK Block ^KC Copy ^KV Move ^KY Del ^QF Find ^QA Replace ^U Undo ";

std::string ErrorText(uint16_t err) { return DosErrorWords(err); }

// The byte is unsigned, so codes from 128 up count as parts of words. Control codes, line ends
// included, do not.
bool IsWordChar(uint8_t c) {
  return c > ' ' && std::string_view(".,;:!?()[]{}<>\"'=+-*/\\").find(char(c)) == std::string_view::npos;
}
}  // namespace

std::string BackupName(std::string_view dosName) { return ForceExtension(dosName, "BAK"); }

// Returns the DOS error of the first step that fails. The cursor, undo, block and flags are reset
// only after the load has worked.
uint16_t TextEditor::Open(std::string_view dosName) {
  name_ = UpperCase(dosName);
  uint8_t attr = 0;
  uint16_t err = pc::GetFileAttr(dosName, attr);
  if (err != pc::kDosOk) {
    pc::DosError();
    return err;
  }
  if ((err = text_.Load(dosName)) != pc::kDosOk) return err;
  // Stays empty unless a usable host name is found below. Shown and Save take an empty hostName_
  // to mean that the DOS name is to be used.
  hostName_.clear();
  std::string hostPath;
  if (LongNamesOn(name_) && pc::HostNameOf(name_, hostPath) == pc::kDosOk) {
    const std::string host = HostBaseName(hostPath);
    // A host name the services cannot be given is saved under its 8.3 name,
    // which the save's exchange keeps all the same.
    if (UsableHostName(host)) hostName_ = JoinPath(DirPart(name_), host);
  }
  pc::DosError();
  readOnly_ = (attr & pc::FileAttr::kReadOnly) != 0;
  changed_ = false;
  pos_ = top_ = 0;
  hscroll_ = 0;
  undo_ = {};
  blockShown_ = false;
  blockBegin_ = blockEnd_ = 0;
  // A zero byte anywhere marks the file as binary. This changes only the message, and the
  // read-only message goes before it.
  bool binary = false;
  for (uint32_t i = 0; i < text_.Length() && !binary; ++i) binary = text_.At(i) == 0;
  message_ = readOnly_ ? " READ-ONLY FILE: IT CAN BE READ, NOT SAVED "
             : binary  ? " BINARY FILE: EVERY BYTE IS KEPT AS IT IS "
                       : "";
  return pc::kDosOk;
}

// The status line and the bottom line are not text rows: 25 screen lines leave 23. At least one
// row remains on a very small screen.
int TextEditor::Rows() const { return std::max(1, ScreenHeight() - 2); }

// Counts from 0, starting at the line's first byte. In "a<tab>b" the b stands at column 8: a leads
// to 1 and the tab to 8.
uint32_t TextEditor::ColumnOf(uint32_t pos) const {
  uint32_t col = 0;
  for (uint32_t i = text_.LineStart(pos); i < pos; ++i)
    col = text_.At(i) == '\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
  return col;
}

uint32_t TextEditor::Column() const { return ColumnOf(pos_) + 1; }

// The opposite of ColumnOf. It stops at the line's end, or on the tab whose width covers the
// column: in "a<tab>b" column 5 gives offset 1, the tab itself.
uint32_t TextEditor::PosAtColumn(uint32_t lineStart, uint32_t column) const {
  uint32_t col = 0, p = lineStart, n = text_.Length();
  while (p < n && text_.At(p) != '\n') {
    uint32_t next = text_.At(p) == '\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
    if (next > column) break;
    col = next;
    ++p;
  }
  return p;
}

bool TextEditor::Edit(uint32_t pos, uint32_t count, std::string_view text, bool typing) {
  // From here on the size of the piece Slice gave is used, not the count asked for, so the undo
  // record matches what was taken out.
  std::string removed = text_.Slice(pos, pos + count);
  count = uint32_t(removed.size());
  if (!text_.Replace(pos, count, text)) {
    Message(" THE TEXT IS FULL: NOT ENOUGH MEMORY FOR MORE ");
    return false;
  }
  // Typing joins the last record while each character starts where the previous one ended. After
  // one character at 10, the next at 11 makes the record 10 with 2 inserted, and one undo takes
  // back the whole run, with the characters it overwrote.
  if (typing && undo_.valid && undo_.typing && pos == undo_.pos + undo_.inserted) {
    undo_.removed += removed;
    undo_.inserted += uint32_t(text.size());
  } else {
    // pos_ and changed_ still have their values from before the change: callers move the cursor
    // after Edit returns, and changed_ is set below.
    undo_ = {true, typing, pos, removed, uint32_t(text.size()), pos_, changed_};
  }
  auto adjust = [&](uint32_t& m) {
    // Replacing 4 bytes at 10 by 1 moves a mark from 20 to 17 and one from 12, inside the removed
    // part, to 10. A mark at 10 or before stays.
    if (m <= pos) return;
    m = m >= pos + count ? m - count + uint32_t(text.size()) : pos;
  };
  adjust(blockBegin_);
  adjust(blockEnd_);
  adjust(top_);
  // The change may have joined the top line to the one above, and top_ must be the start of a
  // line.
  top_ = text_.LineStart(top_);
  changed_ = true;
  return true;
}

// Overwriting still inserts at the end of a line, since replacing the line end would join two
// lines.
void TextEditor::TypeChar(uint8_t ch) {
  uint8_t under = text_.At(pos_);
  bool atEnd = pos_ >= text_.Length() || under == '\n';
  std::string s(1, char(ch));
  if (Edit(pos_, insert_ || atEnd ? 0 : 1, s, true)) ++pos_;
}

// Moves by whole lines, down for a positive count, and stops at the first or last line. The column
// comes from wantColumn_, so going through a short line from column 20 reaches column 20 again on
// the next long one.
void TextEditor::MoveVertically(long lines) {
  uint32_t ls = text_.LineStart(pos_);
  for (; lines > 0; --lines) {
    uint32_t le = text_.LineEnd(ls);
    if (le >= text_.Length()) break;
    ls = le + 1;
  }
  // ls - 1 is the line end of the line above, which belongs to that line.
  for (; lines < 0 && ls > 0; ++lines) ls = text_.LineStart(ls - 1);
  pos_ = PosAtColumn(ls, wantColumn_);
}

// Skips the gap first, then the word, and crosses line ends. In "foo, bar" it goes from 8 to 5 and
// from there to 0.
uint32_t TextEditor::WordLeft(uint32_t pos) const {
  while (pos > 0 && !IsWordChar(text_.At(pos - 1))) --pos;
  while (pos > 0 && IsWordChar(text_.At(pos - 1))) --pos;
  return pos;
}

// Skips the rest of the word, then the gap, but stops at a line end. On a line end it returns the
// same position, so callers that want to go on step over it themselves.
uint32_t TextEditor::WordRight(uint32_t pos) const {
  uint32_t n = text_.Length();
  while (pos < n && IsWordChar(text_.At(pos))) ++pos;
  while (pos < n && !IsWordChar(text_.At(pos)) && text_.At(pos) != '\n') ++pos;
  return pos;
}

void TextEditor::KeepCursorInView() {
  uint32_t line = text_.LineStart(pos_);
  if (line < top_) {
    top_ = line;
  } else {
    // With 23 rows and the cursor 25 lines below the top, the loop moves the top down three lines,
    // which puts the cursor on the last row.
    uint32_t below = text_.LinesBefore(line) - text_.LinesBefore(top_);
    for (uint32_t i = 0; i + Rows() <= below; ++i) top_ = text_.LineEnd(top_) + 1;
  }
  int col = int(ColumnOf(pos_)), w = ScreenWidth();
  if (col < hscroll_) hscroll_ = col;
  // With 80 columns, column 80 gives a scroll of 1, and the cursor appears in the last screen
  // column.
  if (col >= hscroll_ + w) hscroll_ = col - w + 1;
}

bool TextEditor::Ask(std::string_view prompt, std::string& text) {
  int h = ScreenHeight(), w = ScreenWidth();
  FillCells(h, 1, w, ' ', colors_.prompt);
  LineEditColors c{colors_.prompt, colors_.status, colors_.status};
  // The field gets what the prompt leaves of the line: " Find: " is 7 characters, so 72 of 80
  // columns remain. Longer text, up to 79 characters, has to scroll in it.
  int fieldCol = int(prompt.size()) + 1;
  uint16_t command = EditLine(text, prompt, h, 1, 79, w - fieldCol, c, LineEditOptions{});
  return command == cmd::kSelect || command == cmd::kMouse;
}

// The index of the answer typed (either case), -1 for Esc or the right button.
int TextEditor::AskKey(std::string_view prompt, std::string_view answers) {
  int h = ScreenHeight(), w = ScreenWidth();
  FillCells(h, 1, w, ' ', colors_.message);
  WriteAt(CutTo(prompt, size_t(w)), h, 1, colors_.message);
  for (;;) {
    uint16_t key = ReadKeyOrButton();
    if (key == key::kEsc || key == key::kMouseRight) {
      WaitForButtonRelease();
      return -1;
    }
    // The key is raised to capitals, so the answers must be given in capitals: n against "YN"
    // gives 1. Other keys are ignored and the question stays.
    size_t i = answers.find(UpCase(char(key::CharOf(key))));
    if (key::CharOf(key) != 0 && i != std::string_view::npos) return int(i);
  }
}

// False keeps the editor open: after Esc, and also after a Y whose save failed, so the changes are
// not lost.
bool TextEditor::LeaveAllowed() {
  if (!changed_) return true;
  int answer = AskKey(" " + CutTo(Shown(), 40) + " has changed. Save it? (Y/N, Esc goes on editing) ", "YN");
  if (answer == 0) return Save() == pc::kDosOk;
  return answer == 1;
}

namespace {

// The file the name stands for now (none: pc::kNoHostFile), to be the only
// one a write that was allowed to replace it replaces; `error` the DOS
// error of a look that failed for another reason than no file.
pc::HostFileId FileNow(std::string_view name, uint16_t& error) {
  pc::HostFileId id;
  error = pc::GetHostFileId(name, id);
  // Done before a missing file is turned into no error below; in the other order the id would not
  // be reset for it.
  if (error != pc::kDosOk) id = pc::kNoHostFile;
  if (error == pc::kFileNotFound) error = pc::kDosOk;
  pc::DosError();
  return id;
}

}  // namespace

std::string TextEditor::Shown() const {
  return hostName_.empty() ? FilePart(name_) : CutTo(ScreenSpelling(HostFilePart(hostName_)), 40);
}

// On success the caller owns the closed file named in temp and must exchange or discard it. On
// failure it is already discarded here.
uint16_t TextEditor::WriteNewFile(std::string_view dir, uint32_t from, uint32_t to, uint8_t attr, std::string& temp) {
  // The text goes into a file of its own beside the old one first, made
  // under a name no other file has.
  uint16_t handle = 0;
  uint16_t err = pc::CreateTempFile(dir, attr, temp, handle);
  if (err != pc::kDosOk) return err;
  err = text_.WriteTo(handle, from, to);
  // Its data on the disk before it takes the old file's place.
  if (err == pc::kDosOk) err = pc::CommitFile(handle);
  // Closed even after a failed write. The error of closing counts only when nothing failed before
  // it, so the first cause is the one reported.
  uint16_t closed = pc::CloseFile(handle);
  if (err == pc::kDosOk) err = closed;
  if (err != pc::kDosOk) pc::DiscardTempFile(temp);
  pc::DosError();
  return err;
}

// The checks come first, then the temporary file, its permissions and the exchange. An error
// returned from here leaves changed_ as it was, which LeaveAllowed and the save-and-quit command
// rely on.
uint16_t TextEditor::Save() {
  uint8_t attr = 0;
  const uint16_t looked = pc::GetFileAttr(name_, attr);
  const bool old = looked == pc::kDosOk;
  if (old && (attr & pc::FileAttr::kReadOnly)) readOnly_ = true;
  pc::DosError();
  const std::string shown = Shown();
  // An old file that cannot be looked at is no new one: its backup, its
  // permissions and attributes would be lost.
  if (!old && looked != pc::kFileNotFound) {
    Message(" " + shown + " NOT SAVED: " + ErrorText(looked) + " ");
    return looked;
  }
  if (readOnly_) {
    Message(" " + shown + " IS READ-ONLY: NOT SAVED ");
    return pc::kAccessDenied;
  }
  auto fail = [&](uint16_t err, std::string_view why) {
    pc::DosError();
    Message(" " + shown + " NOT SAVED: " + std::string(why) + " ");
    return err != pc::kDosOk ? err : pc::kAccessDenied;
  };
  // The old file stays as NAME.BAK, over an older one; a read-only one is
  // not written over. With host names the backup is the file's own name
  // with .bak for its last extension, and only a file of exactly that name
  // is written over.
  const bool host = !hostName_.empty();
  const std::string target = host ? hostName_ : name_;
  const std::string bak = host ? JoinPath(DirPart(name_), HostBackupName(HostFilePart(hostName_))) : BackupName(name_);
  // There is nothing to keep for a new file. A file that is itself the .BAK would be its own
  // backup, so it is replaced without one.
  const bool keepOld = old && !EqualNoCase(HostFilePart(bak), HostFilePart(target));
  bool bakReadOnly = false;
  if (keepOld && host) {
    pc::ExactEntry there;
    bakReadOnly = pc::LongFindExact(bak, there) == pc::kDosOk && (there.attr & pc::FileAttr::kReadOnly);
  } else if (keepOld) {
    uint8_t bakAttr = 0;
    bakReadOnly = pc::GetFileAttr(bak, bakAttr) == pc::kDosOk && (bakAttr & pc::FileAttr::kReadOnly);
  }
  pc::DosError();
  const std::string bakShown = host ? CutTo(ScreenSpelling(HostFilePart(bak)), 40) : FilePart(bak);
  // Refused before the temporary file is made, so there is nothing to remove.
  if (bakReadOnly) return fail(pc::kAccessDenied, bakShown + " CANNOT BE REPLACED");
  // Hidden and system stay as the old file had them.
  std::string temp;
  uint16_t err = WriteNewFile(DirPart(name_), 0, text_.Length(),
                              old ? attr & (pc::FileAttr::kHidden | pc::FileAttr::kSystem) : 0, temp);
  if (err != pc::kDosOk) return fail(err, ErrorText(err));
  // It is no more readable by others than the old one was.
  if (old && (err = pc::TakeHostPermissions(name_, temp)) != pc::kDosOk) {
    pc::DiscardTempFile(temp);
    return fail(err, ErrorText(err));
  }
  // One exchange puts the new file under the name and the old one beside
  // it; then the old one takes the backup's name: at no moment is the name
  // without a whole file, and it keeps its spelling on the host.
  uint16_t notKept = 0;
  // WriteNewFile has already committed the data, so no further sync is asked for. A failure to
  // keep the old file comes back apart in notKept, and the save still counts as done.
  pc::ReplaceHow how{.sync = pc::ReplaceHow::Sync::Never,
                     .keepOldAs = keepOld ? bak : std::string(),
                     .oldNotKept = &notKept,
                     .exactTarget = host};
  if ((err = pc::ReplaceFile(temp, target, how)) != pc::kDosOk) {
    pc::DiscardTempFile(temp);
    return fail(err, ErrorText(err));
  }
  pc::DosError();
  changed_ = false;
  undo_.changedBefore = true;  // an undo now leaves the saved text
  if (notKept != pc::kDosOk) {
    Message(" " + shown + " SAVED; " + bakShown + " NOT KEPT: " + ErrorText(notKept) + " ");
  } else {
    Message(" " + shown + " SAVED ");
  }
  return pc::kDosOk;
}

void TextEditor::BlockCommand(uint16_t command) {
  if (command == cmd::kBlockBegin || command == cmd::kBlockEnd) {
    (command == cmd::kBlockBegin ? blockBegin_ : blockEnd_) = pos_;
    blockShown_ = true;
    return;
  }
  if (command == cmd::kBlockHide) {
    blockShown_ = !blockShown_;
    return;
  }
  if (command == cmd::kBlockRead) return ReadBlock();
  if (!HasBlock()) {
    Message(" NO BLOCK IS MARKED (^KB AT ITS START, ^KK AT ITS END) ");
    return;
  }
  // Copies, because Edit shifts blockBegin_ and blockEnd_ while the sums below need the old
  // values.
  const uint32_t b = blockBegin_, e = blockEnd_, len = e - b;
  const std::string block = text_.Slice(b, e);
  switch (command) {
    case cmd::kBlockCopy:
      if (Edit(pos_, 0, block)) blockBegin_ = pos_, blockEnd_ = pos_ + len;
      break;
    case cmd::kBlockMove:
      // At either edge of the block none of these branches applies, as the move would change
      // nothing.
      if (pos_ > b && pos_ < e) {
        Message(" THE CURSOR IS INSIDE THE BLOCK ");
      } else if (pos_ < b) {
        // One change, so one undo takes the whole move back.
        uint32_t at = pos_;
        // With "abCD", block CD and the cursor at 0, the four bytes become "CDab". The length
        // stays the same.
        if (Edit(at, e - at, block + text_.Slice(at, b))) blockBegin_ = at, blockEnd_ = at + len;
      } else if (pos_ > e) {
        uint32_t at = pos_;
        // The other direction: "CDab" with block CD and the cursor at 4 becomes "abCD", with the
        // cursor at 2, the block's new start.
        if (Edit(b, at - b, text_.Slice(e, at) + block)) {
          pos_ = at - len;
          blockBegin_ = pos_, blockEnd_ = at;
        }
      }
      break;
    case cmd::kBlockDelete:
      if (Edit(b, len, "")) {
        // A cursor behind the block moves back by its length, one inside it goes to its start.
        if (pos_ >= e) pos_ -= len;
        else if (pos_ > b) pos_ = b;
        blockShown_ = false;
      }
      break;
    case cmd::kBlockWrite: WriteBlock(); break;
    default: break;
  }
}

void TextEditor::ReadBlock() {
  std::string name;
  if (!Ask(" Read file: ", name) || Trim(name).empty()) return;
  name = Trim(name);
  // A name typed on a PC with the long-name services is a host name, found
  // as it stands, by its 8.3 name or in another case.
  const bool host = LongNamesOn(name);
  uint16_t handle = 0, taken = 0;
  uint16_t err = host ? pc::LongOpenFile(HostSpelling(name), pc::kOpenRead | pc::kShareDenyWrite, 0, pc::kActionOpen,
                                         handle, taken)
                      : pc::OpenFile(name, pc::kOpenRead | pc::kShareDenyWrite, handle);
  uint32_t size = 0, at = 0, done = 0;
  std::string bytes;
  if (err == pc::kDosOk) {
    err = pc::SeekFile(handle, 0, pc::kSeekEnd, size);
    // Tested before any memory is taken for the bytes. Edit tests again, as the converted text can
    // differ in length.
    if (err == pc::kDosOk && size > text_.Room()) err = pc::kNotEnoughMemory;
    if (err == pc::kDosOk) err = pc::SeekFile(handle, 0, pc::kSeekStart, at);
    if (err == pc::kDosOk) {
      bytes.resize(size);
      err = pc::ReadFile(handle, bytes.data(), size, done);
      // The read can give fewer bytes than the size; the rest would be zeros.
      bytes.resize(done);
    }
    pc::CloseFile(handle);
  }
  pc::DosError();
  if (err != pc::kDosOk) {
    Message(" " + CutTo(host ? name : UpperCase(name), 40) + " NOT READ: " + ErrorText(err) + " ");
    return;
  }
  // The block marked below has the length of the converted text, not that of the file.
  std::string inside = TextBuffer::Inside(bytes, text_.Ends());
  if (Edit(pos_, 0, inside)) {
    blockBegin_ = pos_, blockEnd_ = pos_ + uint32_t(inside.size());
    blockShown_ = true;
  }
}

void TextEditor::WriteBlock() {
  std::string name;
  if (!Ask(" Write block to file: ", name) || Trim(name).empty()) return;
  name = Trim(name);
  // On a PC with the long-name services the name goes to the host as typed,
  // and only a file of exactly that name is asked about and replaced.
  const bool host = LongNamesOn(name) && !IsDeviceName(name);
  const std::string target = host ? HostSpelling(name) : UpperCase(name);
  if (!host) name = target;
  // The file as the question shows it is the one replaced, and only when
  // complete: a failure leaves it whole.
  pc::HostFileId asked = pc::kNoHostFile;
  bool exists = false;
  uint16_t err = pc::kDosOk;
  if (host) {
    pc::ExactEntry there;
    const uint16_t found = pc::LongFindExact(target, there);
    if (found == pc::kDosOk) {
      asked = there.id;
      exists = !(there.attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume));
    } else if (found != pc::kFileNotFound && found != pc::kPathNotFound) {
      err = found;
    }
    pc::DosError();
  } else if (!IsDeviceName(target)) {
    asked = FileNow(target, err);
    exists = err == pc::kDosOk && FileExists(target);
  }
  if (err != pc::kDosOk) {
    // A file that cannot be looked at is not written over unasked.
    pc::DosError();
    Message(" BLOCK NOT WRITTEN: " + ErrorText(err) + " ");
    return;
  }
  // N gives 1 and Esc -1, so anything but Y leaves the file alone.
  if (exists && AskKey(" " + CutTo(name, 40) + " exists. Overwrite it? (Y/N) ", "YN") != 0) return;
  if (IsDeviceName(target)) {
    // A block written to a device goes straight to it.
    uint16_t handle = 0;
    err = pc::CreateFile(target, 0, handle);
    if (err == pc::kDosOk) {
      err = text_.WriteTo(handle, blockBegin_, blockEnd_);
      pc::CloseFile(handle);
    }
  } else {
    std::string temp;
    err = WriteNewFile(host ? HostDirPart(target) : DirPart(target), blockBegin_, blockEnd_, 0, temp);
    // The exchange is told which file was there when the name was looked up; kNoHostFile says
    // there was none. The temporary file is discarded here only if the exchange fails, since
    // WriteNewFile clears up after itself.
    if (err == pc::kDosOk &&
        (err = pc::ReplaceFile(
             temp, target, {.agreed = asked, .sync = pc::ReplaceHow::Sync::Never, .exactTarget = host})) != pc::kDosOk)
      pc::DiscardTempFile(temp);
  }
  pc::DosError();
  Message(err == pc::kDosOk ? " BLOCK WRITTEN TO " + CutTo(name, 50) + " "
                            : " BLOCK NOT WRITTEN: " + ErrorText(err) + " ");
}

void TextEditor::Find(bool replace, bool again) {
  if (again) {
    replace = lastWasReplace_;
    if (findText_.empty()) return Find(false, false);
  } else {
    if (!Ask(" Find: ", findText_) || findText_.empty()) return;
    if (replace && !Ask(" Replace with: ", replaceText_)) return;
    std::string prompt = replace ? " Options (U any case, G whole text, N no questions): "
                                 : " Options (U any case, B backward, G whole text): ";
    if (!Ask(prompt, findOptions_)) return;
    lastWasReplace_ = replace;
  }
  const std::string opts = UpperCase(findOptions_);
  const bool anyCase = opts.find('U') != std::string::npos;
  const bool backward = !replace && opts.find('B') != std::string::npos;
  // Ignored when repeating, or each repeat would start at the edge of the text and find the same
  // match again.
  const bool whole = !again && opts.find('G') != std::string::npos;
  bool ask = !(replace && opts.find('N') != std::string::npos);
  const uint32_t m = uint32_t(findText_.size());
  auto same = [&](uint8_t a, uint8_t b) { return anyCase ? UpCase(char(a)) == UpCase(char(b)) : a == b; };
  // The next match from `from` on, or the last one before it.
  auto search = [&](uint32_t from, uint32_t& at) {
    // Fetched for each search, since an Edit between two searches can move the text in memory.
    const uint8_t* t = text_.Contiguous();
    const uint32_t n = text_.Length();
    // Also keeps n - m + 1 below from wrapping around.
    if (m > n) return false;
    auto matchAt = [&](uint32_t i) {
      for (uint32_t k = 0; k < m; ++k)
        if (!same(t[i + k], uint8_t(findText_[k]))) return false;
      return true;
    };
    if (!backward) {
      for (uint32_t i = from; i + m <= n; ++i)
        if (matchAt(i)) return at = i, true;
      return false;
    }
    // With 10 bytes and a search text of 3, the first place tried is at most 7, the last where it
    // fits. The test before the decrement lets i reach 0 without wrapping.
    for (uint32_t i = std::min(from, n - m + 1); i-- > 0;)
      if (matchAt(i)) return at = i, true;
    return false;
  };
  // Backward, a match ending at the cursor, where a forward find leaves it, is passed over: from
  // 12 with 3 characters the first place tried is 8.
  uint32_t from = whole ? (backward ? text_.Length() : 0) : (backward && pos_ >= m ? pos_ - m : pos_);
  uint32_t at = 0, replaced = 0;
  bool found = false;
  while (search(from, at)) {
    found = true;
    if (!replace) {
      pos_ = backward ? at : at + m;
      return;
    }
    // 2 is the A of "YNA", so without questions each match is replaced as if A had been typed.
    int answer = 2;
    if (ask) {
      // The match shown as a block while the question waits.
      uint32_t keptB = blockBegin_, keptE = blockEnd_;
      bool keptShown = blockShown_;
      blockBegin_ = at, blockEnd_ = at + m, blockShown_ = true;
      pos_ = at;
      KeepCursorInView();
      Draw();
      answer = AskKey(" Replace this? (Y/N/A all, Esc stops) ", "YNA");
      blockBegin_ = keptB, blockEnd_ = keptE, blockShown_ = keptShown;
      if (answer < 0) break;
      if (answer == 2) ask = false;
    }
    if (answer == 1) {
      from = at + 1;
      continue;
    }
    if (!Edit(at, m, replaceText_)) break;
    ++replaced;
    // The search goes on behind the new text. Otherwise replacing "a" by "aa" would find its own
    // result without end.
    pos_ = at + uint32_t(replaceText_.size());
    from = pos_;
    // Without G a single Y ends the work; A or the N option carries on to the end of the text.
    if (!whole && answer != 2) break;
  }
  if (!found) {
    Message(" \"" + CutTo(findText_, 40) + "\" NOT FOUND ");
  } else if (replace) {
    Message(" " + NumberText(replaced) + (replaced == 1 ? " REPLACEMENT " : " REPLACEMENTS "));
  }
}

// Returns false to leave the editor. Clearing the message first lets it stand until the next
// command, and the steps after the switch put cursor and view in order for all the others.
bool TextEditor::HandleCommand(uint16_t command, uint16_t key) {
  message_.clear();
  bool vertical = false;
  const uint32_t n = text_.Length();
  switch (command) {
    case cmd::kQuit:
      if (LeaveAllowed()) return false;
      break;
    case cmd::kChar: TypeChar(key::CharOf(key)); break;
    case cmd::kCtrlChar: {
      // Read directly, past the command table, so a control key becomes text. Mouse codes and keys
      // without a character are dropped.
      uint16_t literal = ReadKeyOrButton();
      if (!key::IsMouseCode(literal) && key::CharOf(literal) != 0) TypeChar(key::CharOf(literal));
      break;
    }
    case cmd::kTab: TypeChar('\t'); break;
    case cmd::kSelect:
    case cmd::kNewLine:
      if (Edit(pos_, 0, "\n")) ++pos_;
      break;
    // Unlike a new line, the cursor stays in front of the inserted line end.
    case cmd::kInsertLine: Edit(pos_, 0, "\n"); break;
    case cmd::kLeft:
      if (pos_ > 0) --pos_;
      break;
    case cmd::kRight:
      if (pos_ < n) ++pos_;
      break;
    case cmd::kUp: vertical = true, MoveVertically(-1); break;
    case cmd::kDown: vertical = true, MoveVertically(1); break;
    case cmd::kPageUp:
    case cmd::kPageDown: {
      long rows = command == cmd::kPageUp ? -Rows() : Rows();
      vertical = true;
      MoveVertically(rows);
      // The top moves along with the cursor, which so keeps its screen row where the text allows
      // it. Going down, the top does not pass the cursor's line.
      for (long i = 0; i < (rows < 0 ? -rows : rows); ++i) {
        if (rows < 0 && top_ > 0) top_ = text_.LineStart(top_ - 1);
        if (rows > 0 && text_.LineEnd(top_) < n && text_.LineStart(pos_) > top_) top_ = text_.LineEnd(top_) + 1;
      }
      break;
    }
    case cmd::kScrollUp:
      if (top_ > 0) top_ = text_.LineStart(top_ - 1);
      // The cursor moves only when scrolling would push it off the last row.
      if (text_.LinesBefore(text_.LineStart(pos_)) - text_.LinesBefore(top_) >= uint32_t(Rows()))
        vertical = true, MoveVertically(-1);
      break;
    case cmd::kScrollDown:
      if (text_.LineEnd(top_) < n) top_ = text_.LineEnd(top_) + 1;
      if (text_.LineStart(pos_) < top_) vertical = true, MoveVertically(1);
      break;
    case cmd::kWordLeft: pos_ = WordLeft(pos_); break;
    case cmd::kWordRight: pos_ = pos_ < n && text_.At(pos_) == '\n' ? pos_ + 1 : WordRight(pos_); break;
    case cmd::kHome: pos_ = text_.LineStart(pos_); break;
    case cmd::kEnd: pos_ = text_.LineEnd(pos_); break;
    case cmd::kFirst: pos_ = 0; break;
    case cmd::kLast: pos_ = n; break;
    case cmd::kDelChar:
      if (pos_ < n) Edit(pos_, 1, "");
      break;
    case cmd::kBackspace:
      if (pos_ > 0 && Edit(pos_ - 1, 1, "")) --pos_;
      break;
    case cmd::kDelWord: {
      uint32_t end = pos_ < n && text_.At(pos_) == '\n' ? pos_ + 1 : WordRight(pos_);
      if (end > pos_) Edit(pos_, end - pos_, "");
      break;
    }
    case cmd::kDelLine: {
      uint32_t ls = text_.LineStart(pos_), le = text_.LineEnd(pos_);
      // The line end goes too, except on the last line, which has none.
      if (Edit(ls, le - ls + (le < n ? 1 : 0), "")) pos_ = ls;
      break;
    }
    case cmd::kDelEol: Edit(pos_, text_.LineEnd(pos_) - pos_, ""); break;
    case cmd::kInsToggle: insert_ = !insert_; break;
    case cmd::kUndo: {
      if (!undo_.valid) {
        Message(" NOTHING TO UNDO ");
        break;
      }
      // Edit writes its own record over undo_, so the old one is copied for the cursor and flag
      // needed afterwards. The new record holds the reverse change, so a second undo brings the
      // text back.
      Change last = undo_;
      if (Edit(last.pos, last.inserted, last.removed)) {
        pos_ = std::min(last.cursorBefore, text_.Length());
        changed_ = last.changedBefore;  // back to the saved text: nothing to save
      }
      break;
    }
    case cmd::kBlockBegin:
    case cmd::kBlockEnd:
    case cmd::kBlockCopy:
    case cmd::kBlockMove:
    case cmd::kBlockDelete:
    case cmd::kBlockRead:
    case cmd::kBlockWrite:
    case cmd::kBlockHide: BlockCommand(command); break;
    case cmd::kFindText: Find(false, false); break;
    case cmd::kReplace: Find(true, false); break;
    case cmd::kFindAgain: Find(false, true); break;
    case cmd::kSave: Save(); break;
    case cmd::kSaveQuit:
      if (!changed_ || Save() == pc::kDosOk) return false;
      break;
    case cmd::kMouse: {
      int row = MouseRow(), col = MouseCol();
      WaitForButtonRelease();
      if (row < 2 || row > Rows() + 1) break;
      uint32_t ls = top_;
      for (int r = 2; r < row && text_.LineEnd(ls) < n; ++r) ls = text_.LineEnd(ls) + 1;
      // The mouse column counts from 1 and the text column from 0: column 5 with a scroll of 10
      // means text column 14.
      pos_ = PosAtColumn(ls, uint32_t(hscroll_ + col - 1));
      break;
    }
    default: break;
  }
  // Not all branches move the cursor after a change, so it is brought inside the text before its
  // column is taken. Vertical moves leave wantColumn_ alone, which keeps the column through short
  // lines.
  pos_ = std::min(pos_, text_.Length());
  if (!vertical) wantColumn_ = ColumnOf(pos_);
  KeepCursorInView();
  return true;
}

void TextEditor::DrawStatus() {
  int w = ScreenWidth();
  std::string s = " " + name_ + "  Line " + NumberText(Line()) + "  Col " + NumberText(Column()) + "  " +
                  (insert_ ? "Insert" : "Overwrite") + (text_.Ends() == LineEnds::CrLf ? "  CR LF" : "  LF") +
                  (readOnly_ ? "  READ-ONLY" : "") + (changed_ ? "  *" : "");
  FillCells(1, 1, w, ' ', colors_.status);
  WriteAt(CutTo(s, size_t(w)), 1, 1, colors_.status);
}

void TextEditor::Draw() {
  int h = ScreenHeight(), w = ScreenWidth();
  DrawStatus();
  const uint32_t n = text_.Length();
  uint32_t p = top_;
  bool past = false;
  for (int r = 0; r < Rows(); ++r) {
    int row = r + 2;
    FillCells(row, 1, w, ' ', colors_.text);
    if (past) continue;
    uint32_t col = 0;
    uint32_t i = p;
    for (; i < n; ++i) {
      uint8_t c = text_.At(i);
      if (c == '\n') break;
      uint32_t next = c == '\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
      bool inBlock = HasBlock() && i >= blockBegin_ && i < blockEnd_;
      for (uint32_t k = col; k < next; ++k) {
        int screenCol = int(k) - hscroll_ + 1;
        if (screenCol >= 1 && screenCol <= w)
          FillCells(row, screenCol, 1, c == '\t' ? ' ' : c, inBlock ? colors_.block : colors_.text);
      }
      col = next;
      if (int(col) > hscroll_ + w && c != '\t') {
        // The rest of a long line is off the screen; find its end.
        i = text_.LineEnd(i);
        break;
      }
    }
    // No line end was met, so the text is finished. "a" with a line end gives a second, empty row
    // first, where the cursor can stand.
    if (i >= n) past = true;
    p = i + 1;
  }
  FillCells(h, 1, w, ' ', message_.empty() ? colors_.prompt : colors_.message);
  WriteAt(CutTo(message_.empty() ? std::string(kHint) : message_, size_t(w)), h, 1,
          message_.empty() ? colors_.prompt : colors_.message);
  uint32_t rowOf = text_.LinesBefore(text_.LineStart(pos_)) - text_.LinesBefore(top_);
  GotoRowCol(2 + int(rowOf), int(ColumnOf(pos_)) - hscroll_ + 1);
  if (insert_) InsertCursor();
  else OverwriteCursor();
}

bool TextEditor::Run(const PageColors& colors) {
  colors_ = colors;
  SavedArea saved;
  if (!saved.Save(1, 1, ScreenWidth(), ScreenHeight())) return false;
  // Taken before the first Draw, which moves and reshapes the cursor.
  CursorShape cursor = GetCursorShape();
  int row = CursorRow(), col = CursorCol();
  const CommandTable& table = Commands(TableKind::Editor);
  for (;;) {
    Draw();
    uint16_t key = 0;
    uint16_t command = ReadCommand(table, key);
    if (!HandleCommand(command, key)) break;
  }
  saved.Restore();
  GotoRowCol(row, col);
  SetCursorShape(cursor);
  return true;
}

}  // namespace kit
