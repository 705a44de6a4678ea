// The program's waits for a key answered from a list, for the tests of the
// operations that ask their questions on the bottom rows:
//
//   testkit::WaitAnswers answers(pc, {8, 1, 0});   // rows counted from the bottom
//   answers.Answer(testkit::Join({{kYes}, testkit::KeysFor("C:\\NEW"), {kEnter}}));
//   CopyMarked();
//   EXPECT_TRUE(answers.Seen("* Make new directory ?"));
//
// At each wait the rows are kept, joined by "|", and the next key is
// pressed; a wait after the last key ends as one with no input does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/kit/test_pc.h"

namespace testkit {

class WaitAnswers {
 public:
  WaitAnswers(TestPc& pc, std::vector<int> rowsFromBottom);
  ~WaitAnswers();  // no hook left behind
  WaitAnswers(const WaitAnswers&) = delete;
  WaitAnswers& operator=(const WaitAnswers&) = delete;

  // Starts over with these keys; what was seen before is forgotten.
  void Answer(std::vector<uint16_t> keys);
  // True when a kept row held `text` at some wait.
  bool Seen(std::string_view text) const;
  // The rows kept at each wait.
  const std::vector<std::string>& Screens() const { return screens_; }

 private:
  TestPc& pc_;
  std::vector<int> rows_;
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
  std::vector<std::string> screens_;
};

// The keys that type `text` (plain ASCII).
std::vector<uint16_t> KeysFor(std::string_view text);
// The parts one after another.
std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts);

}  // namespace testkit
