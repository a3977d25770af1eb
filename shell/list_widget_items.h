#pragma once

#include <string>

#include "devicelink/list_box.h"

class QListWidget;

namespace dalu::shell {

// A list widget as the device list's list box: device lines are added,
// found (without regard to case) and deleted by their text.
class TListWidgetItems : public devicelink::ListBoxItems {
public:
  explicit TListWidgetItems(QListWidget& list) : list_(list) {}

  void SetSorted(bool sorted) override;
  int IndexOf(const std::string& text) const override;
  void Add(const std::string& text) override;
  void Delete(int index) override;

private:
  QListWidget& list_;
};

}  // namespace dalu::shell
