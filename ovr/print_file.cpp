/*
 * Sends text to the DOS device PRN: a file in pieces, the pane's tree one directory per line, or a
 * bare line or form feed. PrintFile with an empty name prints the tree. Both printouts ask first,
 * then write through a PrinterJob until the end or the first failed write, and close the job
 * before a failure message waits for a key. File bytes pass through ExpandForPrinter on the way.
 */
#include "ovr/print_file.h"

#include <algorithm>
#include <vector>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/rename_entry.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/printer/printer.h"
#include "settings/config_block.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {
constexpr uint32_t kChunk = 4096;
constexpr char kFormFeed = '\f';

bool Ask(std::string_view question) {
  bool escaped = false;
  bool yes = common::AskYesNo(escaped, question);
  kit::FullScreenWindow();
  return yes;
}

// One job on PRN: opened on the first piece, closed (and so handed to the
// spooler) when done.
class PrinterJob {
 public:
  ~PrinterJob() { Close(); }
  bool Open() {
    if (!pc::PrinterReady()) return false;
    uint16_t err = pc::OpenFile("PRN", pc::kOpenWrite, handle_);
    pc::DosError();
    return err == pc::kDosOk;
  }
  // A short write counts as a failure even when DOS reports no error: 60 bytes taken of 100 gives
  // false.
  bool Write(std::string_view bytes) {
    uint32_t done = 0;
    uint16_t err = pc::WriteFile(handle_, bytes.data(), uint32_t(bytes.size()), done);
    pc::DosError();
    return err == pc::kDosOk && done == bytes.size();
  }
  // Handle 0 stands for no open job, so the destructor's call after an explicit Close does
  // nothing.
  void Close() {
    if (handle_ != 0) pc::CloseFile(handle_);
    handle_ = 0;
  }

 private:
  uint16_t handle_ = 0;
};

void NotReady() { EntryFailure(" PRINTER NOT READY ! "); }
void Stopped() { EntryFailure(" PRINTING STOPPED: PRINTER NOT READY ! "); }

void Printing(std::string_view what) {
  common::BlankBottomRows();
  kit::WriteAt(kit::CutTo(" Printing " + std::string(what) + " ... ", 80), kit::ScreenHeight(), 1, 0xE0);
}

void PrintTree() {
  TreePaneList* pane = TreePane();
  if (!pane) return;
  const SortedDirTree& tree = pane->Tree();
  const std::string drive = std::string(1, tree.TreeDrive()) + ":";
  if (!Ask(" Print the directory tree of " + drive + " ? ")) return;
  PrinterJob job;
  if (!job.Open()) return NotReady();
  Printing("the tree of " + drive);
  uint64_t total = 0;
  bool ok = job.Write("Directory tree of " + drive + "\\\r\n\r\n");
  for (uint16_t i = 1; ok && i <= tree.EntryCount(); ++i) {
    uint8_t flag = 0;
    // Trailing blanks go first. Where the pane has no totals column, the line is then padded to
    // the text width plus one and the total put in 12 cells: 1000 becomes eight blanks and four
    // digits.
    std::string line = kit::TrimRight(tree.TreeLine(i, kLineWhole, flag));
    // The pane may draw its tree without the totals column; the print has it.
    if (!(tree.TreeOptions() & kTreeTotals))
      line = kit::PadRight(line, size_t(tree.TextWidth()) + 1) +
             kit::PadLeft(kit::NumberText(tree.Entry(i).sizeTotal), 12);
    // Each entry counts only its own files, so nothing is summed twice: 24 bytes in the root and
    // 1000 in DOCS give 1024.
    total += tree.Entry(i).sizeTotal;
    ok = job.Write(line + "\r\n");
  }
  if (ok) {
    ok = job.Write("\r\n" + kit::NumberText(tree.EntryCount()) + " directories, " + kit::NumberText(int64_t(total)) +
                   " bytes in their files\r\n" + std::string(1, kFormFeed));
  }
  job.Close();
  common::BlankBottomRows();
  if (!ok) Stopped();
}

// What the name stands for when it is no file ("D: IS A DRIVE"); empty for
// a file, or for a name that is not there (the open says so).
std::string NotAFile(std::string_view name) {
  const std::string file = kit::FilePart(name);
  if (file.empty()) return kit::CutTo(name, 2) + " IS A DRIVE";
  uint8_t attr = 0;
  const bool found = pc::GetFileAttr(name, attr) == pc::kDosOk;
  pc::DosError();
  if (found && pc::FileAttr(attr).Directory()) return file + " IS A DIRECTORY";
  return {};
}
}  // namespace

std::string ExpandForPrinter(std::string_view bytes, int& column) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '\t') {
      // A tab moves on by at least one column: from 3 it goes to 8, from 8 to 16.
      int to = (column / 8 + 1) * 8;
      out.append(size_t(to - column), ' ');
      column = to;
      continue;
    }
    out.push_back(c);
    // A backspace takes one column back but not below 0; other control codes count as one column
    // like a letter.
    column = (c == '\r' || c == '\n' || c == kFormFeed) ? 0 : c == '\b' ? std::max(0, column - 1) : column + 1;
  }
  return out;
}

void PrintFile(std::string_view name) {
  if (name.empty()) return PrintTree();
  // The bar on a drive or a directory entry: no file to print, and no
  // question with an empty name.
  if (const std::string what = NotAFile(name); !what.empty()) return EntryFailure(" NOTHING TO PRINT: " + what + " ! ");
  if (!Ask(" Print " + kit::FilePart(name) + " ? ")) return;
  uint16_t file = 0;
  // The file is opened before the printer, so a missing file starts no job. Other programs may
  // still read it meanwhile, but not write to it.
  uint16_t err = pc::OpenFile(name, pc::kOpenRead | pc::kShareDenyWrite, file);
  pc::DosError();
  if (err != pc::kDosOk)
    return EntryFailure(" UNABLE TO PRINT " + kit::FilePart(name) + ": " + DosErrorText(err) + " ! ");
  PrinterJob job;
  if (!job.Open()) {
    // Unlike the job, the file handle has no owner that closes it, so every way out after the open
    // must do so.
    pc::CloseFile(file);
    return NotReady();
  }
  Printing(kit::FilePart(name));
  std::vector<char> buf(kChunk);
  int column = 0;
  bool ok = true, readOk = true;
  for (;;) {
    uint32_t done = 0;
    if (pc::ReadFile(file, buf.data(), kChunk, done) != pc::kDosOk) {
      pc::DosError();
      // Kept apart from a printer error: what was read still gets its form feed, and the message
      // about the file follows unless the printer fails too.
      readOk = false;
      break;
    }
    if (done == 0) break;
    if (!(ok = job.Write(ExpandForPrinter(std::string_view(buf.data(), done), column)))) break;
  }
  pc::CloseFile(file);
  if (ok) ok = job.Write(std::string(1, kFormFeed));
  job.Close();
  common::BlankBottomRows();
  if (!ok) return Stopped();
  if (!readOk) EntryFailure(" " + kit::FilePart(name) + " COULD NOT BE READ TO ITS END ! ");
}

void PrinterCommand(std::string_view what) {
  const bool form = kit::EqualNoCase(what, "FORM");
  if (!form && !kit::EqualNoCase(what, "LINE")) return;
  PrinterJob job;
  if (!job.Open()) return NotReady();
  bool ok = job.Write(form ? std::string(1, kFormFeed) : std::string("\r\n"));
  job.Close();
  if (!ok) Stopped();
}

}  // namespace kvn::ovr
