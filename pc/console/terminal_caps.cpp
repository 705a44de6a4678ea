#include "pc/internal/console/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string_view>

namespace pc::internal {

ProbedTerminal ProbeTerminal(int fd, const char* term, const char* colorterm) {
  ProbedTerminal probed;
  if (!term || !*term) return probed;
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term), fd, &err) != OK) {
    cur_term = saved;
    return probed;
  }
  probed.known = true;
  int colors = tigetnum(const_cast<char*>("colors"));
  char* kmous = tigetstr(const_cast<char*>("kmous"));
  probed.mouse = kmous && kmous != reinterpret_cast<char*>(-1) && *kmous;
  // The renderer sends the ANSI forms: the entry must name exactly those.
  auto is = [](const char* cap, std::string_view ansi) {
    char* v = tigetstr(const_cast<char*>(cap));
    return v && v != reinterpret_cast<char*>(-1) && std::string_view(v) == ansi;
  };
  probed.scrollRegion =
      is("csr", "\x1b[%i%p1%d;%p2%dr") && is("dl", "\x1b[%p1%dM") && is("il", "\x1b[%p1%dL");
  bool rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
  TERMINAL* ours = cur_term;
  set_curterm(saved);
  del_curterm(ours);

  std::string_view name(term);
  // xterm, screen, tmux and rxvt all draw the bright colours of SGR 90-107,
  // whatever number of colours their entries admit to.
  bool aixterm = name.starts_with("xterm") || name.starts_with("screen") ||
                 name.starts_with("tmux") || name.starts_with("rxvt");
  if (colors >= 16) probed.colors = 16;
  else if (colors >= 8) probed.colors = aixterm ? 16 : 8;
  if (probed.colors && (rgb || (colorterm && (std::strcmp(colorterm, "truecolor") == 0 ||
                                              std::strcmp(colorterm, "24bit") == 0))))
    probed.trueColor = true;
  return probed;
}

}  // namespace pc::internal
