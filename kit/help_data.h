// The help window's data: topic names and their texts in one block, made at
// compile time from readable text. The source text has one topic after
// another, each starting with a line "@Name"; the lines up to the next "@"
// line are its text. The block begins with "OPH1" and the topic count
// (16 bits, low byte first), then for each topic its name and its text,
// each as a 16-bit length and the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kit {

namespace help_block {
constexpr std::string_view kMagic = "OPH1";

// Pre: `line` is a line of the source. The topics start at "@" lines.
constexpr bool IsTopicLine(std::string_view line) { return !line.empty() && line[0] == '@'; }

// Calls `topic(name, text)` for every topic of `source`; the text without
// the new line that ends its last line.
template <typename F>
constexpr void ForEachTopic(std::string_view source, F topic) {
  size_t at = 0;
  std::string_view name;
  size_t textFrom = 0, textTo = 0;
  bool inTopic = false;
  while (at < source.size()) {
    size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(at, end - at);
    if (IsTopicLine(line)) {
      if (inTopic) topic(name, source.substr(textFrom, textTo > textFrom ? textTo - textFrom - 1 : 0));
      name = line.substr(1);
      inTopic = true;
      textFrom = textTo = end + 1;
    } else if (inTopic) {
      textTo = end + 1;
    }
    at = end + 1;
  }
  if (inTopic) topic(name, source.substr(textFrom, textTo > textFrom ? textTo - textFrom - 1 : 0));
}

constexpr size_t BlockSize(std::string_view source) {
  size_t size = kMagic.size() + 2;
  ForEachTopic(source, [&](std::string_view name, std::string_view text) { size += 4 + name.size() + text.size(); });
  return size;
}

template <size_t N>
constexpr std::array<uint8_t, N> Build(std::string_view source) {
  std::array<uint8_t, N> block{};
  size_t at = 0;
  auto put = [&](std::string_view bytes) {
    for (char c : bytes) block[at++] = uint8_t(c);
  };
  auto put16 = [&](size_t v) {
    block[at++] = uint8_t(v & 0xFF);
    block[at++] = uint8_t(v >> 8);
  };
  put(kMagic);
  size_t count = 0;
  ForEachTopic(source, [&](std::string_view, std::string_view) { ++count; });
  put16(count);
  ForEachTopic(source, [&](std::string_view name, std::string_view text) {
    put16(name.size());
    put(name);
    put16(text.size());
    put(text);
  });
  return block;
}
}  // namespace help_block

// A block read back: its topics numbered from 1.
class HelpData {
 public:
  // False, with no topics, for a block that is not one: another magic, a
  // length running past its end.
  bool Load(std::span<const uint8_t> block);
  int TopicCount() const { return int(topics_.size()); }
  std::string_view Name(int topic) const;
  std::string_view Text(int topic) const;
  // The topic with this name (letters in either case); 0 for none.
  int Find(std::string_view name) const;

 private:
  struct Topic {
    std::string_view name, text;
  };
  std::vector<Topic> topics_;
};

}  // namespace kit
