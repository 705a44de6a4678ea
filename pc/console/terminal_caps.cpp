/*
 * Works out from the terminfo entry what a terminal can do, and which character set its text
 * needs. ProbeTerminal reads the strings and flags while the entry is loaded, puts the previous
 * entry back, then settles the colours. Without a usable terminal name the result keeps its
 * defaults. TerminalCodeset stands apart and lets a Linux console's mode overrule the locale.
 */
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
  // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
  // neither may be dereferenced.
  probed.mouse = kmous && kmous != reinterpret_cast<char*>(-1) && *kmous;
  // The renderer sends the ANSI forms: the entry must name exactly those.
  auto is = [](const char* cap, std::string_view ansi) {
    char* v = tigetstr(const_cast<char*>(cap));
    return v && v != reinterpret_cast<char*>(-1) && std::string_view(v) == ansi;
  };
  probed.scrollRegion = is("csr", "\x1b[%i%p1%d;%p2%dr") && is("dl", "\x1b[%p1%dM") && is("il", "\x1b[%p1%dL");
  bool rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
  probed.backColorErase = tigetflag(const_cast<char*>("bce")) > 0;
  probed.eraseChars = is("ech", "\x1b[%p1%dX");
  // Padding ("$<2>") is for terminals of old that need time; it is not sent.
  auto text = [](const char* cap) {
    char* v = tigetstr(const_cast<char*>(cap));
    std::string s = v && v != reinterpret_cast<char*>(-1) ? v : "";
    // "ab$<2>" becomes "ab"; an unclosed "$<" stays and ends the loop.
    for (size_t at; (at = s.find("$<")) != std::string::npos;) {
      size_t end = s.find('>', at);
      if (end == std::string::npos) break;
      s.erase(at, end + 1 - at);
    }
    return s;
  };
  probed.alternate =
      AlternateCharset{.pairs = text("acsc"), .enter = text("smacs"), .exit = text("rmacs"), .enable = text("enacs")};
  TERMINAL* ours = cur_term;
  // The strings were copied above, as freeing the entry ends their life.
  set_curterm(saved);
  del_curterm(ours);

  std::string_view name(term);
  // xterm, screen, tmux and rxvt all draw the bright colours of SGR 90-107,
  // whatever number of colours their entries admit to.
  bool aixterm =
      name.starts_with("xterm") || name.starts_with("screen") || name.starts_with("tmux") || name.starts_with("rxvt");
  // An entry with 8 colours gives 16 for "xterm" but 8 for "linux"; below 8 the default stays.
  if (colors >= 16) probed.colors = 16;
  else if (colors >= 8) probed.colors = aixterm ? 16 : 8;
  if (probed.colors &&
      (rgb || (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))))
    probed.trueColor = true;
  return probed;
}

std::string TerminalCodeset(const std::string& localeCodeset, const bool* linuxConsoleUtf8) {
  if (!linuxConsoleUtf8) return localeCodeset;
  if (*linuxConsoleUtf8) return "UTF-8";
  // An 8-bit console can't show UTF-8, so such a locale falls back to ASCII.
  return TerminalCharset::NamesUtf8(localeCodeset) ? "ANSI_X3.4-1968" : localeCodeset;
}

}  // namespace pc::internal
