/*
 * Drives the overlaid calls with a record built by hand, so no overlay file is opened. The
 * record's lambdas log to one shared vector, which shows which entries ran and in what order,
 * while calls whose entry is null give their fallback.
 */
#include "core/overlaid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvn {
namespace {

std::vector<std::string> calls;

TEST(Overlaid, RunsTheModuleInitsInOrderAndCallsThroughTheRecord) {
  calls.clear();
  OverlaidEntries record{};
  record.moduleCount = 3;
  record.moduleInit[0] = [] { calls.push_back("first"); };
  record.moduleInit[1] = nullptr;  // a module without an initialisation entry
  record.moduleInit[2] = [] { calls.push_back("third"); };
  // With moduleCount 3 the loop stops after index 2, so this entry stays silent although it is
  // set.
  record.moduleInit[3] = [] { calls.push_back("past the count"); };
  record.BindAltKeys = [] { calls.push_back("alt"); };
  record.FirstWord = [](std::string_view text, int n) { return std::string(text) + std::to_string(n); };
  record.RenameEntry = [](std::string_view name) { return name == "A.TXT"; };
  UseOverlaidEntries(&record);
  InitOverlaidModules();
  BindAltKeys();
  BindPlainKeys();  // not in the record: nothing happens
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "alt"}));
  EXPECT_EQ(FirstWord("X", 2), "X2");
  EXPECT_TRUE(RenameEntry("A.TXT"));
  EXPECT_FALSE(DeleteEntry(0, "A.TXT"));

  // The record is a local, so the global pointer to it must be dropped before the test returns.
  UseOverlaidEntries(nullptr);
  EXPECT_EQ(FirstWord("X Y", 1), "");
  InitOverlaidModules();
  EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
}  // namespace kvn
