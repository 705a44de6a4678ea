// Pick lists: a framed window of items numbered from 1, shown in one column
// or side by side in several, with a bar on the current item, scrolling, an
// optional multiple-choice set (marked items carry a mark text in front),
// the one-character search, a change handler and an error routine. Process
// reads keys and clicks through the pick lists' shared command table until
// a command arrives: 3 select, 4 quit, the mouse command for a click the
// list does not handle itself, or a program's own code from 200 up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/command_table.h"
#include "kit/window.h"

namespace kit {

// The flag byte an item comes with chooses its colour.
namespace itemflag {
// clang-format off
constexpr uint8_t kNormal    = 0;
constexpr uint8_t kAlternate = 1;   // the other colour (directories, the current one...)
constexpr uint8_t kHighlight = 2;
// clang-format on
}  // namespace itemflag

// What a text provider is asked for.
enum class ItemPart : uint8_t { Line = 0, Name = 1, Flag = 2 };

enum class Arrangement : uint8_t { SingleColumn, MultiColumn };

class PickList : public Window {
 public:
  // Fills `text` for item `item` (1..ItemCount) and returns its flag byte.
  using TextProvider = std::function<uint8_t(uint16_t item, ItemPart part, std::string& text)>;
  using ChangeHandler = std::function<void()>;
  // Returns true when the list is to try again.
  using ErrorRoutine = std::function<bool(uint16_t code, std::string_view message)>;

  static constexpr int kMinItemWidth = 1;

  PickList();
  ~PickList() override;

  void Init(const CellRect& frame, const ColorSet& colors, uint16_t windowOptions, int itemWidth, uint16_t items,
            TextProvider provider = {}, Arrangement arrangement = Arrangement::SingleColumn);
  // Keeps the current item where it still exists; marks of items beyond
  // the new count are dropped.
  void SetItemCount(uint16_t items);
  uint16_t ItemCount() const { return count_; }
  void SetItemWidth(int width);
  int ItemWidth() const { return itemWidth_; }
  void SetArrangement(Arrangement arrangement);
  CommandTable& Table() const { return *table_; }

  // The current item (0 only in an empty list); the view follows it.
  uint16_t Current() const { return current_; }
  void SetCurrent(uint16_t item);
  // The first item in view.
  uint16_t FirstShown() const;
  // The item shown at screen cell (col, row); 0 for none.
  uint16_t ItemAt(int col, int row) const;
  // The horizontal scroll of a single column whose lines are wider than it.
  int ColumnOffset() const { return hOffset_; }

  // The multiple-choice set.
  void EnableMarking(std::string_view markText);
  bool Marked(uint16_t item) const;
  // False when the item is out of range or refuses a mark (Markable).
  bool SetMarked(uint16_t item, bool on);
  bool ToggleMark(uint16_t item);
  void MarkAll(bool on);
  void ClearMarks() { marks_.clear(); }
  uint16_t MarkedCount() const;

  void SetSearch(bool on) { search_ = on; }
  bool SearchOn() const { return search_; }
  void SetChangeHandler(ChangeHandler handler) { change_ = std::move(handler); }
  void SetErrorRoutine(ErrorRoutine routine) { error_ = std::move(routine); }
  // Through the error routine; without one a beep and no retry.
  bool ReportError(uint16_t code, std::string_view message);

  uint16_t Process();
  uint16_t LastCommand() const { return lastCommand_; }
  // Draws the items (and the frame) again where the list is on the screen.
  void Redraw();

 protected:
  virtual uint8_t ItemString(uint16_t item, ItemPart part, std::string& text);
  virtual bool Markable(uint16_t item) const { return true; }
  // Runs before each Process draws the list (a list that reads its items
  // reads them here).
  virtual void PreProcess() {}
  // Select on an item: true ends Process with 3; false when the list has
  // handled it (and may have changed its items).
  virtual bool OnSelect() { return true; }
  // Moves the bar and keeps it in view; calls the change handler.
  void MoveCurrent(long item);
  void NotifyChange();
  // Item `item` has gone: later items move up one, with their marks.
  void DropItem(uint16_t item);

  void DrawInterior() override;
  void UpdateScrollBars() override;
  void Reshaped() override;

 private:
  int Columns() const;
  int CellWidth() const;
  int VisibleRows() const;
  int MaxColumnOffset() const;
  long RowOf(uint16_t item) const;
  void KeepInView();
  void DrawItem(uint16_t item);
  bool HandleMove(uint16_t command);
  // Returns a command that ends Process, or 0 to go on.
  uint16_t HandleClick();
  // Process's way out with `command`.
  uint16_t Ended(uint16_t command);
  bool ClickScrollBar(ScrollBar& bar, int col, int row);
  void ScrollRows(long rows);
  void SetColumnOffset(int offset);
  void Search(uint8_t ch);

  TextProvider provider_;
  ChangeHandler change_;
  ErrorRoutine error_;
  CommandTable* table_ = nullptr;
  uint16_t count_ = 0, current_ = 0;
  long topRow_ = 0;
  int hOffset_ = 0;
  int itemWidth_ = 10;
  Arrangement arrangement_ = Arrangement::SingleColumn;
  bool marking_ = false;
  std::string markText_;
  std::vector<bool> marks_;
  bool search_ = false;
  uint16_t lastCommand_ = 0, lastKey_ = 0;
};

}  // namespace kit
