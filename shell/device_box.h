#pragma once

#include <QDialog>

#include "platform/rtl/string_list.h"
#include "shell/list_widget_items.h"

class QListWidget;
class QPushButton;

namespace dalu::shell {

// The device selection box of the parameter grid: a sorted list of device
// lines in which several may be selected, with OK (the default) and Cancel.
// A double click accepts when at least one line is selected.
class TDeviceBox : public QDialog {
public:
  TDeviceBox();

  QListWidget& DeviceList() const { return *deviceList_; }
  // DeviceList as the device list's list box (DeviceInterface's GetDeviceNames).
  TListWidgetItems& DeviceItems() { return deviceItems_; }
  // The list's lines as they stood when the box was made.
  const rtl::StringList& DeviceCopy() const { return deviceCopy_; }

  QPushButton& OkButton() const { return *okButton_; }
  QPushButton& CancelButton() const { return *cancelButton_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QListWidget* deviceList_;
  TListWidgetItems deviceItems_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  rtl::StringList deviceCopy_;
};

}  // namespace dalu::shell
