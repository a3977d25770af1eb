/*
 * Shows a sorted list of devices from which the user picks one or several, and closes through OK,
 * Cancel or a double click. The constructor builds the widgets and watches the list for double
 * clicks, which eventFilter turns into an accept.
 */
#include "shell/device_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dalu::shell {

// deviceItems_ is bound to the list, so deviceList_ must be declared before it in the class:
// members are initialised in declaration order.
TDeviceBox::TDeviceBox()
    : deviceList_(new QListWidget(this)),
      deviceItems_(*deviceList_),
      okButton_(new QPushButton("OK", this)),
      cancelButton_(new QPushButton("Cancel", this)) {
  setObjectName("DeviceBox");
  setWindowTitle("DeviceBox");
  deviceList_->setObjectName("DeviceList");
  deviceList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  deviceList_->setSortingEnabled(true);
  // The filter sits on the viewport because a scrolling view receives its mouse events there.
  deviceList_->viewport()->installEventFilter(this);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* label = new QLabel("Devices List", this);
  label->setBuddy(deviceList_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(deviceList_);
  layout->addLayout(buttons);
  resize(260, 300);

  for (int row = 0; row < deviceList_->count(); ++row) deviceCopy_.Add(deviceList_->item(row)->text().toStdString());
}

// A double click anywhere in the list, also below its last line, accepts
// what is selected; with nothing selected the box stays open.
bool TDeviceBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == deviceList_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      !deviceList_->selectedItems().isEmpty())
    accept();
  // The event is passed on even after accept, so the list still handles the double click itself.
  return QDialog::eventFilter(watched, event);
}

}  // namespace dalu::shell
