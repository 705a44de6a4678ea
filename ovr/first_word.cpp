/*
 * Cuts one numbered word out of a blank-separated text in a single pass.
 */
#include "ovr/first_word.h"

namespace kvn::ovr {

std::string FirstWord(std::string_view text, int number) {
  size_t at = 0;
  // Counting starts at 1, so 0 or -1 matches no word.
  for (int word = 1; at < text.size(); ++word) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (word == number) return std::string(text.substr(at, end - at));
    at = end;
  }
  return {};
}

}  // namespace kvn::ovr
