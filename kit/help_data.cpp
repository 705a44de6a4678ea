/*
 * Reads a help block into a table of names and texts without copying them: the views point into
 * the block, so it must outlive the HelpData that loaded it. Topic numbers are table positions
 * plus one, which leaves 0 free for "no topic".
 */
#include "kit/help_data.h"

#include "kit/strings.h"

namespace kit {

bool HelpData::Load(std::span<const uint8_t> block) {
  topics_.clear();
  const size_t magic = help_block::kMagic.size();
  if (block.size() < magic + 2) return false;
  if (std::string_view(reinterpret_cast<const char*>(block.data()), magic) != help_block::kMagic) return false;
  size_t at = magic;
  auto get16 = [&](size_t& v) {
    if (at + 2 > block.size()) return false;
    v = size_t(block[at]) | size_t(block[at + 1]) << 8;
    at += 2;
    return true;
  };
  auto bytes = [&](size_t n, std::string_view& out) {
    // `at` never passes the block's end, so this subtraction cannot wrap below zero.
    if (n > block.size() - at) return false;
    out = std::string_view(reinterpret_cast<const char*>(block.data()) + at, n);
    at += n;
    return true;
  };
  size_t count = 0;
  if (!get16(count)) return false;
  for (size_t i = 0; i < count; ++i) {
    size_t n = 0;
    Topic t;
    if (!get16(n) || !bytes(n, t.name) || !get16(n) || !bytes(n, t.text)) {
      // Drops the topics read so far, so a damaged block gives none rather than some.
      topics_.clear();
      return false;
    }
    topics_.push_back(t);
  }
  return true;
}

std::string_view HelpData::Name(int topic) const {
  return topic >= 1 && topic <= TopicCount() ? topics_[size_t(topic - 1)].name : std::string_view();
}

std::string_view HelpData::Text(int topic) const {
  return topic >= 1 && topic <= TopicCount() ? topics_[size_t(topic - 1)].text : std::string_view();
}

// Of several topics with equal names the first is found.
int HelpData::Find(std::string_view name) const {
  for (size_t i = 0; i < topics_.size(); ++i)
    if (EqualNoCase(topics_[i].name, name)) return int(i + 1);
  return 0;
}

}  // namespace kit
