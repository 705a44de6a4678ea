/*
 * Checks the in-place sort of the flat entry buffer against a plain model. Random trees of linked
 * nodes are flattened into level and name pairs, loaded into the buffer and sorted there, while
 * the same nodes are sorted recursively and flattened again; both lists must agree. Small fixed
 * trees then pin down name order, ties and the highest byte.
 */
#include "core/sorted_dir_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

// A tree of names built in memory, flattened depth first.
struct Node {
  std::string name;
  std::vector<std::unique_ptr<Node>> children;
};

// A parent goes out just before its children, so every subtree is one unbroken run, as
// SortTreeLevel needs.
void Flatten(const Node& node, uint8_t level, std::vector<std::pair<uint8_t, std::string>>& out) {
  out.emplace_back(level, node.name);
  for (const auto& c : node.children) Flatten(*c, uint8_t(level + 1), out);
}

// Must be stable: siblings of equal name can have different subtrees, and the sort under test
// keeps their order. std::string compares chars as unsigned bytes, matching memcmp.
void SortModel(Node& node) {
  std::stable_sort(node.children.begin(), node.children.end(),
                   [](const auto& a, const auto& b) { return a->name < b->name; });
  for (auto& c : node.children) SortModel(*c);
}

// The budget is shared by reference through the whole recursion, so it caps the nodes below the
// root in total, not per branch.
std::unique_ptr<Node> RandomTree(std::mt19937& rng, int depth, int& budget) {
  auto node = std::make_unique<Node>();
  static const char kChars[] = "ABCZ_019";
  std::uniform_int_distribution<int> len(1, 4), ch(0, 7), kids(0, depth > 0 ? 5 : 0);
  int n = len(rng);
  for (int i = 0; i < n; ++i) node->name += kChars[ch(rng)];
  int k = kids(rng);
  for (int i = 0; i < k && budget > 0; ++i) {
    --budget;
    node->children.push_back(RandomTree(rng, depth - 1, budget));
  }
  return node;
}

class TreeForSort : public SortedDirTree {
 public:
  // Needs Build first, since it writes straight into the entry buffer. Entries count from 1, so
  // flat[0], the root, becomes entry 1.
  void Load(const std::vector<std::pair<uint8_t, std::string>>& flat) {
    entryCount_ = uint16_t(flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
      TreeEntry& e = Entry(uint16_t(i + 1));
      e = TreeEntry{};
      e.flag = uint8_t(i);  // the flag and total move with the entry
      e.sizeTotal = uint32_t(1000 + i);
      e.level = flat[i].first;
      e.name.Set(flat[i].second);
    }
  }
  std::vector<std::pair<uint8_t, std::string>> Dump() const {
    std::vector<std::pair<uint8_t, std::string>> out;
    for (uint16_t i = 1; i <= entryCount_; ++i) out.emplace_back(Entry(i).level, Entry(i).name.Get());
    return out;
  }
};

TEST(SortedDirTree, SortsRandomTreesLikeARecursiveSortOfTheirSubtrees) {
  testkit::TestPc pc;
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    int budget = 20 + round * 10;
    auto root = RandomTree(rng, 4, budget);
    root->name = "C:\\";
    std::vector<std::pair<uint8_t, std::string>> flat;
    Flatten(*root, 0, flat);
    TreeForSort tree;
    ASSERT_EQ(tree.Build(int32_t(flat.size() * 19)), 0);
    tree.Load(flat);
    // Remember what each entry carried, by its position in the unsorted run.
    std::vector<std::pair<std::string, uint32_t>> carried;
    const uint16_t count = uint16_t(flat.size());
    for (uint16_t i = 1; i <= count; ++i) carried.emplace_back(tree.EntryPath(i), uint32_t{tree.Entry(i).sizeTotal});

    // Entry 1 is the root at level 0; its children start at entry 2 with level 1.
    if (count > 1) tree.SortTreeLevel(2, count, 1);
    SortModel(*root);
    std::vector<std::pair<uint8_t, std::string>> expected;
    Flatten(*root, 0, expected);
    ASSERT_EQ(tree.Dump(), expected) << "round " << round << ", " << flat.size() << " entries";
    for (uint16_t i = 1; i <= count; ++i) {
      const TreeEntry& e = tree.Entry(i);
      ASSERT_LT(e.flag, carried.size());
      EXPECT_EQ(uint32_t{e.sizeTotal}, carried[e.flag].second) << "round " << round;  // a copy: packed
    }
  }
}

TEST(SortedDirTree, ComparesNamesByteWiseWithShorterFirst) {
  testkit::TestPc pc;
  struct Case {
    std::vector<std::string> given, sorted;
  };
  // '_' is 5Fh, between 'B' (42h) and 'b' (62h). The "\x82" literals are split because a following
  // A would be read as another hex digit.
  const Case cases[] = {
      {{"ABCD", "ABC"}, {"ABC", "ABCD"}},
      {{"A_B", "AB"}, {"AB", "A_B"}},
      {{"b", "_x", "B"}, {"B", "_x", "b"}},
      {{"\x82"
        "A",
        "ZZ"},
       {"ZZ",
        "\x82"
        "A"}},  // bytes above 7Fh after the letters
      {{"SAME", "SAME"}, {"SAME", "SAME"}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<uint8_t, std::string>> flat{{0, "C:\\"}};
    for (const auto& n : c.given) flat.emplace_back(1, n);
    TreeForSort tree;
    ASSERT_EQ(tree.Build(4750), 0);
    tree.Load(flat);
    const uint16_t count = uint16_t(flat.size());
    tree.SortTreeLevel(2, count, 1);
    std::vector<std::string> got;
    for (uint16_t i = 2; i <= count; ++i) got.push_back(tree.Entry(i).name.Get());
    EXPECT_EQ(got, c.sorted) << c.given[0] << " " << c.given[1];
  }
  // Equal names keep their order: the lowest entry number wins.
  TreeForSort tree;
  ASSERT_EQ(tree.Build(4750), 0);
  // The first SAME (flag 2) is taken because the second is not strictly below it, and X moves
  // down. The next pass brings up flag 3, leaving flags 2, 3, 1.
  tree.Load({{0, "C:\\"}, {1, "X"}, {1, "SAME"}, {1, "SAME"}});
  tree.SortTreeLevel(2, 4, 1);
  EXPECT_EQ(tree.Entry(2).flag, 2);
  EXPECT_EQ(tree.Entry(3).flag, 3);
}

TEST(SortedDirTree, PutsANameOfFFhAfterEveryOtherSibling) {
  testkit::TestPc pc;
  TreeForSort tree;
  ASSERT_EQ(tree.Build(4750), 0);
  // The search for the least name starts from "\xFF" and takes only names strictly below it, so
  // this entry is never picked. A moves to entry 2 and B to entry 3, each pushing it down one; at
  // entry 4 nothing is found and the loop steps past it.
  tree.Load({{0, "C:\\"}, {1, "\xFF"}, {1, "B"}, {1, "A"}});
  tree.SortTreeLevel(2, 4, 1);
  EXPECT_EQ(tree.Entry(2).name.Get(), "A");
  EXPECT_EQ(tree.Entry(3).name.Get(), "B");
  EXPECT_EQ(tree.Entry(4).name.Get(), "\xFF");
}

}  // namespace
}  // namespace kvn
