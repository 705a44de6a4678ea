/*
 * Runs ProbeTerminal over a table of terminal names and checks what it reports for each, so the
 * results depend on the terminfo entries installed on the host.
 */
#include "pc/internal/console/terminal_caps.h"

#include <gtest/gtest.h>

namespace pc::internal {
namespace {

TEST(ProbeTerminal, TellsColoursAndScrollRegionsFromTheTerminfoEntry) {
  // clang-format off
  const struct { const char* term; bool known; int colors; bool scrollRegion; } kCases[] = {
    {"xterm",   true,  16, true},
    {"screen",  true,  16, true},
    {"linux",   true,   8, true},
    {"vt100",   true,   0, false},   // a region, but no line insert or delete
    {"dumb",    true,   0, false},
    {"no-such-terminal-here", false, 0, false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // No descriptor and no COLORTERM value: the name and its entry alone decide the result.
    ProbedTerminal probed = ProbeTerminal(-1, c.term, nullptr);
    EXPECT_EQ(probed.known, c.known) << c.term;
    EXPECT_EQ(probed.colors, c.colors) << c.term;
    EXPECT_EQ(probed.scrollRegion, c.scrollRegion) << c.term;
  }
}

}  // namespace
}  // namespace pc::internal
