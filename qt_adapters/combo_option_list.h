// An option list on a drop-down list widget. It hides the widget's habits that differ from the
// option-list rules: an insert index out of range is refused rather than clamped, the first item
// put into an empty list does not select itself, and no operation emits a signal.
#pragma once

#include <QComboBox>

#include "settings/option_list.h"

namespace sorvelin {

class ComboOptionList : public OptionList {
 public:
  ComboOptionList() = default;
  explicit ComboOptionList(QComboBox* combo) : combo_(combo) {}
  void Attach(QComboBox* combo) { combo_ = combo; }

  int InsertItem(int index, std::string_view text) override;
  int AddItem(std::string_view text) override;
  int SelectItemByText(std::string_view text) override;
  void ClearItems() override;
  std::string ItemText(int index) const override;
  int SelectedIndex() const override { return combo_->currentIndex(); }

  QComboBox* Combo() const { return combo_; }

 private:
  QComboBox* combo_ = nullptr;
};

}  // namespace sorvelin
