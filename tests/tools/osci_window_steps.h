#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "tools/osci/osci_form.h"

namespace dalu::tools::test {

// Picks an item as the user does (the box's activated signal).
inline void Choose(QComboBox& box, int index) {
  box.setCurrentIndex(index);
  emit box.activated(index);
}

// Channel A on variable 0 (the sine), B and the level trigger on variable 1
// (the ramp) at level 500, pretriggered by 10 %.
inline void SetUpSineAndRampRecording(TMdiOsciForm& window) {
  Choose(window.ChanAVarComboBox(), 0);
  Choose(window.ChanBVarComboBox(), 1);
  Choose(window.OnLevelVarComboBox(), 1);
  window.OnLevelEditLevel().setText("500");
  emit window.OnLevelEditLevel().textEdited("500");
  Choose(window.AcqModeComboBox(), 1);
}

}  // namespace dalu::tools::test
