// The pull-down menu: a row of titles across the top of the screen, each
// with a drop-down list of items; an item may open a list of its own. Titles
// and items carry a hot key (the letter after '&' in their label) and an
// item its key text on the right. Process reads keys and clicks through the
// menus' shared command table until the user chooses an item (3) or backs
// out of the titles (4). What the lists cover is kept and given back as
// each list closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/colors.h"
#include "kit/screen.h"
#include "kit/window_rect.h"

namespace kit {

class HelpLine;

// The pairs of the colour set a menu is drawn in.
struct MenuColors {
  uint8_t body, hot, bar, hotBar, off, frame;
};
MenuColors MenuColorsOf(const ColorSet& colors);

struct MenuItem {
  std::string label;    // as shown, without the '&'
  int hotPos = -1;      // where the hot letter stands in `label`; -1 none
  std::string keyText;  // shown on the right ("Alt+C"), may be empty
  uint16_t choice = 0;  // what Choice() reports for it
  std::string help;     // shown on the help row while the bar is on it
  bool available = true;
  std::string whyNot;  // shown instead of `help`, and on choosing it, when not available
  int subList = -1;    // the list it opens; -1 none
};

class Menu {
 public:
  // Error routine: told the code and a message; the menu goes on without
  // what failed.
  using ErrorRoutine = std::function<void(uint16_t code, std::string_view message)>;
  using Procedure = std::function<void(Menu&)>;

  Menu();
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  void Init(const ColorSet& colors);
  // A title; returns the number of its list (from 0). Every title comes
  // before the first list an item opens (-1 after that).
  int AddTitle(std::string_view label);
  // An item of list `list`; returns its place in the list (from 0), or -1
  // for a list that does not exist.
  int AddItem(int list, std::string_view label, std::string_view keyText, uint16_t choice, std::string_view help = {});
  // An item that opens a list of its own; returns that list's number.
  int AddSubList(int list, std::string_view label, std::string_view help = {});
  // The item stays in the list, drawn as not to be chosen; choosing it
  // shows `why` on the help row and the menu goes on.
  void SetUnavailable(int list, int item, std::string_view why);
  // The row that tells what the item under the bar does (0: none).
  void SetHelpRow(int row) { helpRow_ = row; }
  // Clicks on this help line end the menu with its item's choice.
  void SetHelpLine(HelpLine* line) { helpLine_ = line; }
  void SetErrorRoutine(ErrorRoutine routine) { error_ = std::move(routine); }
  // Called each time the bar comes to another item or title.
  void SetProcedure(Procedure procedure) { procedure_ = std::move(procedure); }

  int TitleCount() const { return titles_; }
  int ListCount() const { return int(lists_.size()); }
  const std::string& Title(int list) const { return lists_[size_t(list)].title; }
  const std::vector<MenuItem>& Items(int list) const { return lists_[size_t(list)].items; }
  // The item with this choice, or null.
  const MenuItem* FindChoice(uint16_t choice) const;

  // Draws the titles (and the help row); false, with nothing drawn, when
  // what they cover cannot be kept.
  bool Draw();
  // Reads keys and clicks until the user chooses or backs out; returns the
  // last command.
  uint16_t Process();
  uint16_t LastCommand() const { return lastCommand_; }
  // The choice of the item chosen (0 when none was).
  uint16_t Choice() const { return choice_; }
  // Gives back everything the menu covered.
  void Erase();
  bool OnScreen() const { return onScreen_; }

  // Where things stand, for the procedure and for tests: the lists open
  // (the titles' one first) and the item under the bar of the innermost one
  // (-1 with no list open).
  int OpenDepth() const { return int(open_.size()); }
  int CurrentItem() const;
  const MenuItem* ItemUnderBar() const;

 private:
  struct List {
    std::string title;
    int hotPos = -1;
    int titleCol = 0;  // first column of the title on the top row
    std::vector<MenuItem> items;
    int current = 0;
  };
  struct Open {
    int list;
    CellRect box;
    std::unique_ptr<SavedArea> saved;
  };

  // menu_draw.cpp
  void Layout();
  CellRect BoxOf(int list, int parentItemRow, int parentRight) const;
  void DrawTitles() const;
  void DrawList(const Open& open) const;
  void DrawHelpRow() const;
  void Redraw() const;
  bool OpenList(int list);
  void CloseList();
  void CloseAll();

  // menu_process.cpp
  void Moved();
  void GoToTitle(int title, bool openList);
  void MoveItem(int step);
  // True when the menu ends (lastCommand_ set).
  bool Choose();
  bool HandleLetter(char letter, bool titlesOnly);
  bool HandleClick();
  void ShowWhyNot(const MenuItem& item);

  MenuColors colors_{};
  std::vector<List> lists_;
  int titles_ = 0;
  int title_ = 0;
  std::vector<Open> open_;
  int helpRow_ = 0;
  HelpLine* helpLine_ = nullptr;
  ErrorRoutine error_;
  Procedure procedure_;
  SavedArea savedTop_, savedHelpRow_;
  bool onScreen_ = false;
  std::string notice_;  // shown on the help row until the bar moves
  uint16_t lastCommand_ = 0, choice_ = 0;
};

// Splits "Co&py" into "Copy" and the hot letter's place (2).
std::string StripHotMark(std::string_view label, int& hotPos);

}  // namespace kit
