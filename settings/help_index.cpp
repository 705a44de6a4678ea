/*
 * Runs the help index: builds a framed help window from the built-in texts, shows the index, and
 * moves between it and the topics until the user ends the help. HelpIndex loops over the index and
 * hands a chosen topic to ReadTopic, whose result says whether the index comes back. Both loops
 * pass mouse commands to FrameClick, which writes the window's place to Config().HelpWindow, where
 * Build finds it the next time.
 */
#include "settings/help_index.h"

#include "kit/help_window.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/window_colors.h"
#include "pc/video/video.h"
#include "settings/config_block.h"
#include "settings/help_texts.h"
#include "settings/panes_frame.h"

namespace kvn {

namespace {
// Two passes at compile time: BlockSize works out the length, which becomes the template argument,
// and Build then fills a block of that size. It has static storage, so the span from HelpData
// stays valid.
constexpr auto kHelpBlock = kit::help_block::Build<kit::help_block::BlockSize(kHelpSource)>(kHelpSource);

constexpr char kZoomMark = '\x18';    // ↑
constexpr char kUnzoomMark = '\x12';  // ↕

struct Help {
  kit::HelpWindow window;
  int zoomItem = 0;
};

// False means that the window could not be set up; nothing is added to it then and it must not be
// shown.
bool Build(Help& help, const kit::HelpData& data) {
  kit::HelpWindow& w = help.window;
  const uint16_t options = kit::winopt::kFramed | kit::winopt::kSaveUnder;
  if (!w.Init(RectOf(Config().HelpWindow), PaneColors(), options, data)) return false;
  w.AddHeader(" Kestravolin Help Index ", kit::HeaderPlace::TopCenter);
  w.SetScrollIndicator(" || for more ", 0x07);
  w.SetPageIndicator(" PgUp/PgDn for more ", 0x07);
  w.AddScrollBar(kit::Side::Right, 1, 1, kit::kDefaultScrollChars, w.ColorOf(kit::role::kScrollBar),
                 w.ColorOf(kit::role::kSlider));
  const uint8_t itemAttr = PairAttr(kHotSpotPair);
  // clang-format off
  //                                           corner                   offset text                     click  code
  help.zoomItem = w.AddFrameItem({kit::Corner::TopRight,    -1, std::string(1, kZoomMark), -1, -1, kit::hotspot::kZoom,   itemAttr});
  w.AddFrameItem(               {kit::Corner::BottomRight,  0, "\xF0",                    0, 0, kit::hotspot::kResize, itemAttr});
  // clang-format on
  w.AddHotSpot(kit::Side::Top, kit::hotspot::kMove);
  const int width = kit::ScreenWidth(), height = kit::ScreenHeight();
  w.SetSizeLimits(15, 3, width, height);
  // Worked out from the current screen size: 80 by 25 gives {2, 3, 79, 23}.
  w.SetPosLimits({2, 3, width - 1, height - 2});
  return true;
}

// Pre: a click the window did not take for itself. Moves, resizes and
// zooms are the window's; the place it ends up at is kept.
void FrameClick(Help& help) {
  kit::HelpWindow& w = help.window;
  // Has to run first, since the hot spot and frame item read below are those of the click it
  // evaluates.
  w.EvaluateMouse();
  if (w.LastHotSpot() == kit::hotspot::kZoom && w.FrameItemHit() == help.zoomItem) {
    // Zoomed() is read after the click was handled, so the mark fits the new state; the frame is
    // redrawn to show it.
    w.SetFrameItemText(help.zoomItem, std::string(1, w.Zoomed() ? kUnzoomMark : kZoomMark));
    w.DrawFrame();
  }
  if (w.LastHotSpot() != kit::hotspot::kNone) Config().HelpWindow = WindowRectOf(w.Frame());
}

// Pre: a topic was chosen in the index. True when the help goes on with
// the index, false when it ends.
bool ReadTopic(Help& help) {
  // Selected() is read again on every round, so a topic chosen inside a topic is shown next
  // through the default case. On kQuit, Back() decides whether the index goes on.
  kit::HelpWindow& w = help.window;
  for (;;) {
    switch (w.Show(w.Selected())) {
      case kit::cmd::kEndHelp: return false;
      case kit::cmd::kQuit: return w.Back();
      case kit::cmd::kMouseCommand: FrameClick(help); break;
      default: break;
    }
  }
}
}  // namespace

std::span<const uint8_t> HelpData() { return kHelpBlock; }

void HelpIndex() {
  // Declared before help, so it is destroyed after the window that was set up with it.
  kit::HelpData data;
  data.Load(HelpData());
  Help help;
  if (!Build(help, data)) {
    pc::Bell();
    return;
  }
  bool done = false;
  while (!done) {
    // Topic 0 is the index, shown again after each topic that ReadTopic returns from with true.
    switch (help.window.Show(0)) {
      case kit::cmd::kMouseCommand: FrameClick(help); break;
      case kit::cmd::kQuit:
      case kit::cmd::kEndHelp: done = true; break;
      case kit::cmd::kSelect: done = !ReadTopic(help); break;
      default: break;
    }
  }
  // Has to be asked before Erase. The bell sounds when the loop ended with no window on the
  // screen.
  if (!help.window.OnScreen()) pc::Bell();
  help.window.Erase();
}

void HelpHook() { HelpIndex(); }

}  // namespace kvn
