// The switches of the archivers' command lines, one table per program: each
// row holds a switch's letters, what it does and its line of the usage text,
// and one loop reads every program's switches through its table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/archivers/dos_io.h"

namespace pc::archivers {

template <class Options>
struct SwitchRow {
  std::string_view letters;  // after "-" or "/", in either case: "o", "e0"
  void (*apply)(Options&);
  std::string_view help;  // its line in the usage text; empty for a switch taken and not shown
};

// Splits the words of a command line into switches, applied to `options` as
// their rows say, and the other words, in order. Several switches may share
// one "-" ("-or"); at each place the row of the longest letters that match
// is taken. False with the word of an unknown switch in `unknown`.
template <class Options>
bool ParseSwitches(const std::vector<std::string>& args, std::span<const SwitchRow<Options>> rows, Options& options,
                   std::vector<std::string>& words, std::string& unknown) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (const std::string& arg : args) {
    if (!IsSwitch(arg)) {
      words.push_back(arg);
      continue;
    }
    for (size_t at = 1; at < arg.size();) {
      const SwitchRow<Options>* found = nullptr;
      for (const SwitchRow<Options>& row : rows) {
        if (row.letters.size() > arg.size() - at || (found && found->letters.size() >= row.letters.size())) continue;
        bool same = true;
        for (size_t i = 0; i < row.letters.size() && same; ++i) same = lower(arg[at + i]) == row.letters[i];
        if (same) found = &row;
      }
      if (!found) {
        unknown = arg;
        return false;
      }
      found->apply(options);
      at += found->letters.size();
    }
  }
  return true;
}

// The usage text's lines of the switches, each led by `lead` ('-' or '/').
template <class Options>
std::string SwitchHelp(std::span<const SwitchRow<Options>> rows, char lead) {
  std::string out;
  for (const SwitchRow<Options>& row : rows) {
    if (row.help.empty()) continue;
    std::string name = std::string(1, lead) + std::string(row.letters);
    name.resize(std::max<size_t>(name.size() + 1, 5), ' ');
    out += "  " + name + std::string(row.help) + "\r\n";
  }
  return out;
}

}  // namespace pc::archivers
