/*
 * Carries out the option-list operations on a QComboBox, each under a QSignalBlocker, so that no
 * change reaches the widget's listeners.
 */
#include "qt_adapters/combo_option_list.h"

#include <QSignalBlocker>

namespace sorvelin {

int ComboOptionList::InsertItem(int index, std::string_view text) {
  // An index equal to count is allowed and appends the item.
  if (index < 0 || index > combo_->count()) {
    return -1;
  }
  const QSignalBlocker blocker(combo_);
  const int selected = combo_->currentIndex();
  combo_->insertItem(index, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // The widget selects the first item put into an empty list; setting the index back to -1 undoes
  // that.
  if (selected == -1) {
    combo_->setCurrentIndex(-1);
  }
  return index;
}

int ComboOptionList::AddItem(std::string_view text) {
  return InsertItem(combo_->count(), text);
}

int ComboOptionList::SelectItemByText(std::string_view text) {
  for (int i = 0; i < combo_->count(); ++i) {
    if (BeginsWithIgnoringCase(ItemText(i), text)) {
      const QSignalBlocker blocker(combo_);
      combo_->setCurrentIndex(i);
      return i;
    }
  }
  // Returns -1 when no item matches.
  return -1;
}

void ComboOptionList::ClearItems() {
  const QSignalBlocker blocker(combo_);
  combo_->clear();
}

std::string ComboOptionList::ItemText(int index) const {
  // An index out of range gives an empty string.
  if (index < 0 || index >= combo_->count()) {
    return {};
  }
  return combo_->itemText(index).toStdString();
}

}  // namespace sorvelin
