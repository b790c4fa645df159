// An option list held in memory: the settings without a window, for a command-line program and
// for tests of the settings logic.
#pragma once

#include <string>
#include <vector>

#include "settings/option_list.h"

namespace sorvelin {

class MemoryOptionList : public OptionList {
 public:
  int InsertItem(int index, std::string_view text) override;
  int AddItem(std::string_view text) override;
  int SelectItemByText(std::string_view text) override;
  void ClearItems() override;
  std::string ItemText(int index) const override;
  int SelectedIndex() const override { return selected_; }

  int Count() const { return static_cast<int>(items_.size()); }
  // Selects by index, as a user's pick would; -1 clears the selection.
  void Select(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
};

}  // namespace sorvelin
