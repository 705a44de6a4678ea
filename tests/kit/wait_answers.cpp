/*
 * Answers key waits from a script: Answer installs a headless wait hook, the code under test then
 * triggers it, and Seen searches the rows it gathered.
 */
#include "tests/kit/wait_answers.h"

#include <utility>

#include "pc/console/headless.h"
#include "pc/video/video.h"

namespace testkit {

WaitAnswers::WaitAnswers(TestPc& pc, std::vector<int> rowsFromBottom) : pc_(pc), rows_(std::move(rowsFromBottom)) {}

// The hook captures this object's pointer, so it must not outlive it.
WaitAnswers::~WaitAnswers() { pc::headless::SetWaitHook({}); }

void WaitAnswers::Answer(std::vector<uint16_t> keys) {
  keys_ = std::move(keys);
  next_ = 0;
  screens_.clear();
  pc::headless::SetWaitHook([this] {
    // With 25 rows, offset 1 reads row 24.
    const int last = pc::ScreenRows();
    std::string seen;
    for (int fromBottom : rows_) seen += (seen.empty() ? "" : "|") + pc_.Row(last - fromBottom);
    screens_.push_back(seen);
    // Rows are kept before this check, so two keys can leave three screens.
    if (next_ >= keys_.size()) return false;
    pc_.Key(keys_[next_++]);
    return true;
  });
}

bool WaitAnswers::Seen(std::string_view text) const {
  // Each string holds one wait's joined rows, so text containing "|" can match across neighbouring
  // rows.
  for (const std::string& s : screens_)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

std::vector<uint16_t> KeysFor(std::string_view text) {
  std::vector<uint16_t> keys;
  for (char ch : text) keys.push_back(KeyFor(ch));
  return keys;
}

std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace testkit
