// The option-list rules, held by both implementations: the drop-down widget and the in-memory
// list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>

#include <memory>

#include "qt_adapters/combo_option_list.h"
#include "settings/memory_option_list.h"

namespace sorvelin {
namespace {

// Runs one typed test suite against two fixtures, each exposing an OptionList through List() and a
// count of raised signals through Signals(). OptionListContract builds a fresh fixture for each
// test and fills it through AddItem. Every test goes only through the OptionList interface, so
// both implementations must give the same indexes, texts and selection. The widget fixture counts
// currentIndexChanged and activated emissions, while the memory fixture has nothing to count and
// reports zero.
struct ComboFixture {
  QComboBox combo;
  ComboOptionList list{&combo};
  // Declared after list, so anything the ComboOptionList constructor makes the combo emit is not
  // counted.
  QSignalSpy index_changes{&combo, &QComboBox::currentIndexChanged};
  QSignalSpy activations{&combo, &QComboBox::activated};
  OptionList& List() { return list; }
  int Signals() const { return index_changes.count() + activations.count(); }
};

struct MemoryFixture {
  MemoryOptionList list;
  OptionList& List() { return list; }
  // With no signals to report, NoOperationRaisesAnEvent holds for the in-memory list by
  // construction.
  int Signals() const { return 0; }
};

template <typename Fixture>
class OptionListContract : public ::testing::Test {
 protected:
  // Appends in the given order, so the i-th text lands at index i.
  void Fill(std::initializer_list<const char*> texts) {
    for (const char* text : texts)
      list().AddItem(text);
  }
  OptionList& list() { return fixture_.List(); }
  Fixture fixture_;
};

using Implementations = ::testing::Types<ComboFixture, MemoryFixture>;
TYPED_TEST_SUITE(OptionListContract, Implementations);

TYPED_TEST(OptionListContract, InsertRefusesIndexesOutsideTheList) {
  OptionList& list = this->list();
  // On an empty list only index 0 is accepted, so both 1 and -1 are refused.
  EXPECT_EQ(list.InsertItem(1, "a"), -1);
  EXPECT_EQ(list.InsertItem(-1, "a"), -1);
  EXPECT_EQ(list.InsertItem(0, "b"), 0);
  EXPECT_EQ(list.InsertItem(1, "d"), 1);  // equal to the count: appends
  EXPECT_EQ(list.InsertItem(1, "c"), 1);
  // After b, d and c the count is 3, so 4 lies past the end; the later insert at 0 leaves a, b, c,
  // d.
  EXPECT_EQ(list.InsertItem(4, "e"), -1);
  EXPECT_EQ(list.InsertItem(0, "a"), 0);
  EXPECT_EQ(list.ItemText(0), "a");
  EXPECT_EQ(list.ItemText(1), "b");
  EXPECT_EQ(list.ItemText(2), "c");
  EXPECT_EQ(list.ItemText(3), "d");
  EXPECT_EQ(list.AddItem("e"), 4);
}

TYPED_TEST(OptionListContract, AddingToAnEmptyListSelectsNothing) {
  EXPECT_EQ(this->list().AddItem("only"), 0);
  EXPECT_EQ(this->list().SelectedIndex(), -1);
  this->list().InsertItem(0, "first");
  EXPECT_EQ(this->list().SelectedIndex(), -1);
}

TYPED_TEST(OptionListContract, InsertingBeforeTheSelectionKeepsTheSelectedItem) {
  this->Fill({"a", "b"});
  this->list().SelectItemByText("b");
  this->list().InsertItem(0, "z");
  // Selecting "b" gives index 1; after the insert at 0 the selection must follow "b" to index 2
  // rather than stay on index 1, which is now "a".
  EXPECT_EQ(this->list().ItemText(this->list().SelectedIndex()), "b");
}

TYPED_TEST(OptionListContract, SelectByTextFindsTheFirstItemBeginningWithIt) {
  OptionList& list = this->list();
  this->Fill({"raw", "amr", "amr-fx", "speex", "speex-wb"});
  // The search runs from the top and ignores case: "speex" stops at 3 before "speex-wb", "SPEEX-W"
  // reaches 4, and "Amr" takes 1 rather than "amr-fx".
  EXPECT_EQ(list.SelectItemByText("speex"), 3);
  EXPECT_EQ(list.SelectItemByText("SPEEX-W"), 4);
  EXPECT_EQ(list.SelectItemByText("Amr"), 1);
  EXPECT_EQ(list.SelectedIndex(), 1);
  EXPECT_EQ(list.SelectItemByText("mp3"), -1);
  EXPECT_EQ(list.SelectedIndex(), 1) << "no match leaves the selection alone";
}

TYPED_TEST(OptionListContract, NoMatchInAListWithoutSelectionKeepsNone) {
  this->Fill({"a"});
  EXPECT_EQ(this->list().SelectItemByText("b"), -1);
  EXPECT_EQ(this->list().SelectedIndex(), -1);
}

TYPED_TEST(OptionListContract, ItemTextOutsideTheListIsEmpty) {
  this->Fill({"a", "b"});
  EXPECT_EQ(this->list().ItemText(-1), "");
  EXPECT_EQ(this->list().ItemText(2), "");
  EXPECT_EQ(this->list().ItemText(1), "b");
}

TYPED_TEST(OptionListContract, ClearingRemovesTheSelection) {
  this->Fill({"a", "b"});
  this->list().SelectItemByText("b");
  this->list().ClearItems();
  EXPECT_EQ(this->list().SelectedIndex(), -1);
  EXPECT_EQ(this->list().ItemText(0), "");
}

TYPED_TEST(OptionListContract, NoOperationRaisesAnEvent) {
  // Prefix selection on non-ASCII texts, the insert and the clear must all leave the widget
  // silent.
  this->Fill({"中文合成引擎", "英文合成引擎"});
  this->list().InsertItem(0, "x");
  this->list().SelectItemByText("英文");
  this->list().SelectItemByText("中文");
  this->list().ClearItems();
  EXPECT_EQ(this->fixture_.Signals(), 0);
}

}  // namespace
}  // namespace sorvelin
