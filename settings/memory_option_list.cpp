/*
 * Holds option texts in a vector with a selected index, where -1 means none. Insertion keeps the
 * selection on the same item, and selecting by text picks the first item that begins with that
 * text, ignoring case.
 */
#include "settings/memory_option_list.h"

namespace sorvelin {

int MemoryOptionList::InsertItem(int index, std::string_view text) {
  if (index < 0 || index > Count()) {
    return -1;
  }
  items_.insert(items_.begin() + index, std::string(text));
  // Selection -1 never moves, since index is never negative. Example: with item 2 selected, an
  // insert at 1 makes the selection 3.
  if (selected_ >= index) {
    ++selected_;  // the selection stays on the same item
  }
  return index;
}

int MemoryOptionList::AddItem(std::string_view text) {
  return InsertItem(Count(), text);
}

int MemoryOptionList::SelectItemByText(std::string_view text) {
  // An empty text matches the first item.
  for (int i = 0; i < Count(); ++i) {
    if (BeginsWithIgnoringCase(items_[i], text)) {
      selected_ = i;
      return i;
    }
  }
  return -1;
}

void MemoryOptionList::ClearItems() {
  items_.clear();
  selected_ = -1;
}

std::string MemoryOptionList::ItemText(int index) const {
  if (index < 0 || index >= Count()) {
    return {};
  }
  return items_[index];
}

}  // namespace sorvelin
