// The two compact lists of a game object (its components, its transform's children) against
// std::vector: the same contents after the same edits, across the step from room inside the list
// to a heap block.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/core/CompactVector.h"
#include "platform/core/ComponentList.h"

using namespace platform;

namespace {

struct Tagged : Component {
  explicit Tagged(int v) : value(v) {}
  int value;
};

int valueOf(const ComponentPtr& c) {
  return static_cast<const Tagged&>(*c).value;
}

}  // namespace

TEST(CompactListTest, CompactVectorEditsAsAVectorDoes) {
  std::mt19937 random(7);
  CompactVector<int> list;
  std::vector<int> expected;
  for (int step = 0; step < 2000; ++step) {
    const int op = static_cast<int>(random() % 6);
    const int value = static_cast<int>(random() % 1000);
    if (op <= 1 || expected.empty()) {
      list.push_back(value);
      expected.push_back(value);
    } else if (op == 2) {
      const size_t at = random() % (expected.size() + 1);
      list.insert(list.begin() + at, value);
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), value);
    } else if (op == 3) {
      // As the scene takes a child out: erase(remove(...)).
      const int gone = expected[random() % expected.size()];
      list.erase(std::remove(list.begin(), list.end(), gone), list.end());
      std::erase(expected, gone);
    } else if (op == 4) {
      list.pop_back();
      expected.pop_back();
    } else {
      list.push_back(list.front());  // a value of the list itself, as it grows
      expected.push_back(expected.front());
    }
    ASSERT_EQ(std::vector<int>(list.begin(), list.end()), expected) << "step " << step;
  }
  CompactVector<int> copy = list;
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), expected);
}

TEST(CompactListTest, ComponentListKeepsOrderAndOwnershipPastItsInsideRoom) {
  struct Case {
    int count;     // components pushed
    int keepEach;  // every n-th is kept by the erase (the rest are deleted)
  };
  const Case cases[] = {
      // count keepEach
      {1, 1}, {2, 2}, {3, 1}, {3, 3}, {9, 2}, {40, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " components, keep every " << c.keepEach);
    ComponentList list;
    for (int i = 0; i < c.count; ++i)
      list.push_back(ComponentPtr(new Tagged(i)));
    ASSERT_EQ(list.size(), static_cast<size_t>(c.count));
    EXPECT_GE(list.capacity(), list.size());
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(valueOf(list[static_cast<size_t>(i)]), i);
    // As the scene prunes destroyed components: erase(remove_if(...)).
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ComponentPtr& p) { return valueOf(p) % c.keepEach != 0; }),
               list.end());
    std::vector<int> kept;
    for (const ComponentPtr& p : list)
      kept.push_back(valueOf(p));
    std::vector<int> expected;
    for (int i = 0; i < c.count; i += c.keepEach)
      expected.push_back(i);
    EXPECT_EQ(kept, expected);
    list.push_back(ComponentPtr(new Tagged(-1)));
    EXPECT_EQ(valueOf(list.back()), -1);
  }  // the list deletes what it still holds (AddressSanitizer would report a double free)
}

TEST(CompactListTest, ACheckedReadOutOfRangeThrowsAsAVectorDoes) {
  // Transform::child reads through at(): a wrong child index must not read past the list.
  CompactVector<int> list;
  EXPECT_THROW(list.at(0), std::out_of_range);
  list.push_back(4);
  EXPECT_EQ(list.at(0), 4);
  EXPECT_THROW(list.at(1), std::out_of_range);
}
