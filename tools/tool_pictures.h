#pragma once

#include <QIcon>

namespace dalu::tools {

// The pictures of the control panel's, the error inspector's and the tuning
// calculator's buttons, drawn here.
QIcon StartPicture();
QIcon StopPicture();
QIcon LoadPicture();
QIcon ResetPicture();
QIcon ShowPicture();
QIcon ClearPicture();
QIcon SavePicture();
// A motor moving horizontally, upwards (+1) or downwards (-1).
QIcon MotorMovePicture(int angleMode);

}  // namespace dalu::tools
