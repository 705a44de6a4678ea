// The menu's keys and clicks.
#include <algorithm>

#include "kit/command_table.h"
#include "kit/help_line.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/strings.h"

namespace kit {

namespace {
// The letter of an Alt+letter key, or 0.
char AltLetter(uint16_t code) {
  if (key::CharOf(code) != 0) return 0;
  for (int i = 0; i < 26; ++i)
    if (key::ScanOf(code) == key::kLetterScan[i]) return char('A' + i);
  return 0;
}
}  // namespace

void Menu::Moved() {
  notice_.clear();
  Redraw();
  if (procedure_) procedure_(*this);
}

void Menu::GoToTitle(int title, bool openList) {
  if (titles_ == 0) return;
  CloseAll();
  title_ = (title % titles_ + titles_) % titles_;
  if (openList) OpenList(title_);
  Moved();
}

void Menu::MoveItem(int step) {
  if (open_.empty()) return;
  List& list = lists_[size_t(open_.back().list)];
  const int n = int(list.items.size());
  if (n == 0) return;
  list.current = ((list.current + step) % n + n) % n;
  Moved();
}

void Menu::ShowWhyNot(const MenuItem& item) {
  notice_ = item.whyNot;
  DrawHelpRow();
}

// Pre: Enter, a hot key or a click on an item. A list opener opens its
// list; an item that cannot be chosen says why and the menu stays.
bool Menu::Choose() {
  if (open_.empty()) {
    OpenList(title_);
    Moved();
    return false;
  }
  const MenuItem* item = ItemUnderBar();
  if (!item) return false;
  if (item->subList >= 0) {
    if (OpenList(item->subList)) Moved();
    return false;
  }
  if (!item->available) {
    ShowWhyNot(*item);
    return false;
  }
  choice_ = item->choice;
  lastCommand_ = cmd::kSelect;
  return true;
}

// A letter picks the item of the open list whose hot key it is, else the
// title whose hot key it is; an Alt+letter always a title.
bool Menu::HandleLetter(char letter, bool titlesOnly) {
  letter = UpCase(letter);
  if (!titlesOnly && !open_.empty()) {
    List& list = lists_[size_t(open_.back().list)];
    for (size_t i = 0; i < list.items.size(); ++i) {
      const MenuItem& item = list.items[i];
      if (item.hotPos >= 0 && UpCase(item.label[size_t(item.hotPos)]) == letter) {
        list.current = int(i);
        Moved();
        return Choose();
      }
    }
  }
  for (int t = 0; t < titles_; ++t) {
    const List& l = lists_[size_t(t)];
    if (l.hotPos >= 0 && UpCase(l.title[size_t(l.hotPos)]) == letter) {
      GoToTitle(t, true);
      return false;
    }
  }
  return false;
}

// Pre: the left button is down. A title opens its list, an item of an open
// list is chosen when the button is let go over it, a pair of the help line
// is chosen at once; anywhere else the menu closes.
bool Menu::HandleClick() {
  const int col = MouseCol(), row = MouseRow();
  if (helpLine_) {
    if (uint16_t choice = helpLine_->ChoiceAt(col, row)) {
      WaitForButtonRelease();
      if (const MenuItem* item = FindChoice(choice); item && !item->available) {
        ShowWhyNot(*item);
        return false;
      }
      choice_ = choice;
      lastCommand_ = cmd::kSelect;
      return true;
    }
  }
  if (row == 1) {
    for (int t = 0; t < titles_; ++t) {
      const List& l = lists_[size_t(t)];
      if (col >= l.titleCol - 1 && col <= l.titleCol + int(l.title.size())) {
        if (t != title_ || open_.empty()) GoToTitle(t, true);
        WaitForButtonRelease();
        return false;
      }
    }
    WaitForButtonRelease();
    return false;
  }
  // The innermost list a click falls into; the lists above it close.
  for (int depth = int(open_.size()) - 1; depth >= 0; --depth) {
    const CellRect box = open_[size_t(depth)].box;
    if (!box.Contains(col, row)) continue;
    while (int(open_.size()) > depth + 1) CloseList();
    const int index = row - box.y1 - 1;
    List& list = lists_[size_t(open_.back().list)];
    WaitForButtonRelease();
    if (index < 0 || index >= int(list.items.size()) || col == box.x1 || col == box.x2) return false;
    if (list.current != index) {
      list.current = index;
      Moved();
    }
    return Choose();
  }
  WaitForButtonRelease();
  lastCommand_ = cmd::kQuit;
  return true;
}

uint16_t Menu::Process() {
  choice_ = 0;
  lastCommand_ = 0;
  if (!Draw()) {
    if (error_) error_(8, "Not enough memory");
    return lastCommand_ = cmd::kQuit;
  }
  if (open_.empty() && titles_ > 0) {
    OpenList(title_);
    Moved();
  }
  const CommandTable& table = Commands(TableKind::Menu);
  for (;;) {
    uint16_t key = 0;
    const uint16_t command = ReadCommand(table, key);
    const bool inSubList = open_.size() > 1;
    switch (command) {
      case cmd::kLeft:
      case cmd::kBackTab:
        if (inSubList && command == cmd::kLeft) {
          CloseList();
          Moved();
        } else {
          GoToTitle(title_ - 1, !open_.empty());
        }
        continue;
      case cmd::kRight:
      case cmd::kTab:
        if (command == cmd::kRight && ItemUnderBar() && ItemUnderBar()->subList >= 0) {
          Choose();
        } else {
          GoToTitle(title_ + 1, !open_.empty());
        }
        continue;
      case cmd::kUp: MoveItem(-1); continue;
      case cmd::kDown:
        if (open_.empty()) {
          Choose();
        } else {
          MoveItem(1);
        }
        continue;
      case cmd::kFirst:
      case cmd::kPageUp:
        if (!open_.empty()) MoveItem(-CurrentItem());
        continue;
      case cmd::kLast:
      case cmd::kPageDown:
        if (!open_.empty()) MoveItem(int(Items(open_.back().list).size()) - 1 - CurrentItem());
        continue;
      case cmd::kSelect:
        if (Choose()) return lastCommand_;
        continue;
      case cmd::kQuit:
        // Esc and the right button back out one list at a time.
        if (key::IsMouseCode(key)) WaitForButtonRelease();
        if (open_.empty()) return lastCommand_ = cmd::kQuit;
        CloseList();
        Moved();
        continue;
      case cmd::kMouse:
        if (HandleClick()) return lastCommand_;
        continue;
      case cmd::kChar:
        if (HandleLetter(char(key::CharOf(key)), false)) return lastCommand_;
        continue;
      default:
        if (key == key::kF10) return lastCommand_ = cmd::kQuit;
        if (char letter = AltLetter(key); letter && HandleLetter(letter, true)) return lastCommand_;
        continue;
    }
  }
}

}  // namespace kit
