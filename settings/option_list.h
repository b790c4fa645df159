// A drop-down list of texts from which the user picks one: the operations that the settings
// panel and the synthesis run use on each of the ten lists. Items are UTF-8 texts kept in the
// order they were put in; the selection is one index or none (-1). No operation raises the
// list's item-selected event: only a pick by the user does.
#pragma once

#include <string>
#include <string_view>

namespace sorvelin {

class OptionList {
 public:
  virtual ~OptionList() = default;

  // Inserts at that index, moving later items down; an index equal to the number of items
  // appends. A negative index or one beyond the end inserts nothing and yields -1.
  virtual int InsertItem(int index, std::string_view text) = 0;
  // Appends; yields the new item's index.
  virtual int AddItem(std::string_view text) = 0;
  // Selects the first item that begins with the text, letters compared without regard to case,
  // and yields its index. When none does, the selection stays as it was and the result is -1.
  virtual int SelectItemByText(std::string_view text) = 0;
  // Removes every item; nothing is selected afterwards.
  virtual void ClearItems() = 0;
  // The item's text; empty for an index outside the list.
  virtual std::string ItemText(int index) const = 0;
  // The selected item's index; -1 when none.
  virtual int SelectedIndex() const = 0;
};

// Whether the text begins with the prefix, letters compared without regard to case: the rule by
// which SelectItemByText finds its item. An empty prefix begins every text.
bool BeginsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace sorvelin
