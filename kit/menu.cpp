// The menu's items, where its lists stand and how they are drawn.
#include "kit/menu.h"

#include <algorithm>

#include "kit/strings.h"
#include "kit/window_cells.h"
#include "kit/window_colors.h"

namespace kit {

namespace {
constexpr int kTitleRow = 1;
constexpr int kFirstTitleCol = 2;
constexpr uint8_t kSubListMark = 0x10;  // ►

// The frame of a drop-down list.
struct Lines {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr Lines kListLines = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
}  // namespace

// The values fill MenuColors by position, so a new field order in the struct must be followed
// here. The frame shares the body's pair.
MenuColors MenuColorsOf(const ColorSet& colors) {
  return {RoleAttr(colors, role::kPrompt),   RoleAttr(colors, role::kDelim),   RoleAttr(colors, role::kSelItem),
          RoleAttr(colors, role::kSelDelim), RoleAttr(colors, role::kProItem), RoleAttr(colors, role::kPrompt)};
}

// A '&' with a character after it is dropped and that character is copied unexamined, so in "A&&B"
// the second '&' stays as text and is the hot letter, at 1. Later marks are dropped too but leave
// hotPos alone. A '&' at the very end stays.
std::string StripHotMark(std::string_view label, int& hotPos) {
  std::string out;
  hotPos = -1;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size()) {
      if (hotPos < 0) hotPos = int(out.size());
      out += label[++i];
      continue;
    }
    out += label[i];
  }
  return out;
}

Menu::Menu() = default;
Menu::~Menu() { Erase(); }

void Menu::Init(const ColorSet& colors) {
  // open_ holds list numbers, so the open lists must close before lists_ is emptied. The help row,
  // help line and both routines outlast Init.
  Erase();
  colors_ = MenuColorsOf(colors);
  lists_.clear();
  titles_ = 0;
  title_ = 0;
  lastCommand_ = choice_ = 0;
  notice_.clear();
}

int Menu::AddTitle(std::string_view label) {
  // Titles come first in the list of lists, so a title's number is its list's.
  if (ListCount() != titles_) return -1;
  List list;
  list.title = StripHotMark(label, list.hotPos);
  lists_.push_back(std::move(list));
  return titles_++;
}

int Menu::AddItem(int list, std::string_view label, std::string_view keyText, uint16_t choice, std::string_view help) {
  if (list < 0 || list >= ListCount()) return -1;
  MenuItem item;
  item.label = StripHotMark(label, item.hotPos);
  item.keyText = std::string(keyText);
  item.choice = choice;
  item.help = std::string(help);
  std::vector<MenuItem>& items = lists_[size_t(list)].items;
  items.push_back(std::move(item));
  return int(items.size()) - 1;
}

int Menu::AddSubList(int list, std::string_view label, std::string_view help) {
  int at = AddItem(list, label, {}, 0, help);
  if (at < 0) return -1;
  // This push may move the lists in memory, so the opener is reached again by its numbers, not by
  // a kept reference.
  lists_.push_back(List{});
  lists_[size_t(list)].items[size_t(at)].subList = ListCount() - 1;
  return ListCount() - 1;
}

void Menu::SetUnavailable(int list, int item, std::string_view why) {
  if (list < 0 || list >= ListCount() || item < 0 || item >= int(Items(list).size())) return;
  MenuItem& it = lists_[size_t(list)].items[size_t(item)];
  it.available = false;
  it.whyNot = std::string(why);
}

// The first match in list order wins, whether or not its list is open. Items that open a list are
// passed over: they carry choice 0.
const MenuItem* Menu::FindChoice(uint16_t choice) const {
  for (const List& list : lists_)
    for (const MenuItem& item : list.items)
      if (item.choice == choice && item.subList < 0) return &item;
  return nullptr;
}

int Menu::CurrentItem() const { return open_.empty() ? -1 : lists_[size_t(open_.back().list)].current; }

const MenuItem* Menu::ItemUnderBar() const {
  if (open_.empty()) return nullptr;
  const List& list = lists_[size_t(open_.back().list)];
  return list.items.empty() ? nullptr : &list.items[size_t(list.current)];
}

// Each title takes its length plus a blank on either side: "Files" at column 2 puts the next title
// at 2 + 5 + 2 = 9. Must run before BoxOf or HandleClick reads titleCol.
void Menu::Layout() {
  int col = kFirstTitleCol;
  for (int t = 0; t < titles_; ++t) {
    lists_[size_t(t)].titleCol = col;
    col += int(lists_[size_t(t)].title.size()) + 2;
  }
}

// A title's list drops from under its title; a list an item opens stands
// beside that item. Both are moved back onto the screen where they would
// leave it, above the help row.
CellRect Menu::BoxOf(int list, int parentItemRow, int parentRight) const {
  const List& l = lists_[size_t(list)];
  // " label  keys ": a blank at each end, two between label and key text.
  size_t label = 0, right = 0;
  for (const MenuItem& item : l.items) {
    label = std::max(label, item.label.size());
    right = std::max(right, item.subList >= 0 ? size_t(1) : item.keyText.size());
  }
  // With "Delete" and "Alt+C" the widest, 1 + 6 + 2 + 5 + 1 = 15, so a box from column 1 ends at
  // 17, frame included.
  const int inner = 1 + int(label) + (right ? 2 + int(right) : 0) + 1;
  const int lastRow = (helpRow_ > 0 ? helpRow_ : ScreenHeight()) - 1;
  CellRect box;
  if (list < titles_) {
    box.x1 = l.titleCol - 1;
    box.y1 = kTitleRow + 1;
  } else {
    // Overlaps the parent's last three columns: a parent ending at 17 gives x1 = 15. The top frame
    // is level with the opener, so the first item stands one row lower.
    box.x1 = parentRight - 2;
    box.y1 = parentItemRow;
  }
  box.x2 = box.x1 + inner + 1;
  box.y2 = box.y1 + int(l.items.size()) + 1;
  if (box.x2 > ScreenWidth()) {
    box.x1 -= box.x2 - ScreenWidth();
    box.x2 = ScreenWidth();
  }
  box.x1 = std::max(box.x1, 1);
  if (box.y2 > lastRow) {
    // Moves up by what hangs over, but not onto the title row; what still does not fit is cut from
    // the bottom.
    box.y1 = std::max(kTitleRow + 1, box.y1 - (box.y2 - lastRow));
    box.y2 = std::min(lastRow, box.y1 + int(l.items.size()) + 1);
  }
  return box;
}

void Menu::DrawTitles() const {
  const int last = ScreenWidth();
  PutRun(kTitleRow, 1, last, ' ', colors_.body);
  for (int t = 0; t < titles_; ++t) {
    const List& l = lists_[size_t(t)];
    const bool bar = t == title_;
    PutText(kTitleRow, l.titleCol - 1, " " + l.title + " ", bar ? colors_.bar : colors_.body, last);
    if (l.hotPos >= 0)
      PutCell(kTitleRow, l.titleCol + l.hotPos, uint8_t(l.title[size_t(l.hotPos)]), bar ? colors_.hotBar : colors_.hot);
  }
}

void Menu::DrawList(const Open& open) const {
  const List& l = lists_[size_t(open.list)];
  const CellRect& b = open.box;
  const uint8_t f = colors_.frame;
  PutCell(b.y1, b.x1, kListLines.tl, f);
  PutRun(b.y1, b.x1 + 1, b.x2 - 1, kListLines.h, f);
  PutCell(b.y1, b.x2, kListLines.tr, f);
  PutCell(b.y2, b.x1, kListLines.bl, f);
  PutRun(b.y2, b.x1 + 1, b.x2 - 1, kListLines.h, f);
  PutCell(b.y2, b.x2, kListLines.br, f);
  const int width = b.Width() - 2;
  for (int row = b.y1 + 1; row < b.y2; ++row) {
    PutCell(row, b.x1, kListLines.v, f);
    PutCell(row, b.x2, kListLines.v, f);
    const size_t index = size_t(row - b.y1 - 1);
    if (index >= l.items.size()) {
      PutRun(row, b.x1 + 1, b.x2 - 1, ' ', colors_.body);
      continue;
    }
    const MenuItem& item = l.items[index];
    const bool bar = int(index) == l.current;
    std::string right = item.subList >= 0 ? std::string(1, char(kSubListMark)) + " " : item.keyText + " ";
    // At width 15, " Delete" is padded to 12 and "F8 " fills the last 3, which leaves one blank
    // before the frame.
    std::string line = PadRight(" " + item.label, size_t(std::max(0, width - int(right.size())))) + right;
    // The bar comes first, so it can be seen on an unavailable item too.
    const uint8_t attr = bar ? colors_.bar : item.available ? colors_.body : colors_.off;
    PutText(row, b.x1 + 1, CutTo(line, size_t(width)), attr, b.x2 - 1);
    if (item.available && item.hotPos >= 0 && item.hotPos + 2 < width)
      PutCell(row, b.x1 + 2 + item.hotPos, uint8_t(item.label[size_t(item.hotPos)]),
              bar ? colors_.hotBar : colors_.hot);
  }
}

void Menu::DrawHelpRow() const {
  if (helpRow_ <= 0) return;
  std::string text = notice_;
  if (text.empty())
    if (const MenuItem* item = ItemUnderBar()) text = item->available ? item->help : item->whyNot;
  PutRun(helpRow_, 1, ScreenWidth(), ' ', colors_.body);
  if (!text.empty()) PutText(helpRow_, 1, " " + text, colors_.body, ScreenWidth());
}

void Menu::Redraw() const {
  if (!onScreen_) return;
  DrawTitles();
  // Outermost first, since an inner list lies over the edge of its parent.
  for (const Open& open : open_) DrawList(open);
  DrawHelpRow();
}

bool Menu::Draw() {
  if (onScreen_) {
    Redraw();
    return true;
  }
  if (!savedTop_.Save(1, kTitleRow, ScreenWidth(), kTitleRow)) return false;
  // Nothing is painted until both rows are kept; if this one fails, the top row's copy is let go.
  if (helpRow_ > 0 && !savedHelpRow_.Save(1, helpRow_, ScreenWidth(), helpRow_)) {
    savedTop_.Release();
    return false;
  }
  Layout();
  // With no titles the upper bound is held at 0, since std::clamp needs it not below the lower
  // one.
  title_ = std::clamp(title_, 0, std::max(0, titles_ - 1));
  onScreen_ = true;
  Redraw();
  return true;
}

bool Menu::OpenList(int list) {
  if (list < 0 || list >= ListCount() || Items(list).empty()) return false;
  CellRect box;
  if (open_.empty()) {
    box = BoxOf(list, 0, 0);
  } else {
    const Open& parent = open_.back();
    box = BoxOf(list, parent.box.y1 + 1 + lists_[size_t(parent.list)].current, parent.box.x2);
  }
  Open open{list, box, std::make_unique<SavedArea>()};
  // Saved before the list is painted, so the copy holds what lies beneath, part of the parent list
  // included.
  if (!open.saved->Save(box.x1, box.y1, box.x2, box.y2)) {
    if (error_) error_(8, "Not enough memory");
    return false;
  }
  // `current` outlives the closing of a list, so it reopens with the bar where it was. The list is
  // not empty here, so the upper bound is at least 0.
  lists_[size_t(list)].current = std::clamp(lists_[size_t(list)].current, 0, int(Items(list).size()) - 1);
  open_.push_back(std::move(open));
  Redraw();
  return true;
}

void Menu::CloseList() {
  if (open_.empty()) return;
  open_.back().saved->Restore();
  open_.pop_back();
  Redraw();
}

// Innermost first: an inner list's copy holds cells of its parent, which would reappear if the
// parent were restored before it. Does not redraw, so a caller that keeps the menu up must do so.
void Menu::CloseAll() {
  while (!open_.empty()) {
    open_.back().saved->Restore();
    open_.pop_back();
  }
}

void Menu::Erase() {
  if (!onScreen_) return;
  CloseAll();
  savedTop_.Restore();
  savedTop_.Release();
  // Asks the saved area, not helpRow_, which SetHelpRow may have changed since Draw.
  if (savedHelpRow_.Holding()) {
    savedHelpRow_.Restore();
    savedHelpRow_.Release();
  }
  onScreen_ = false;
}

}  // namespace kit
