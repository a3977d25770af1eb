#pragma once

#include <QPixmap>

#include "shell/splash_form.h"

namespace dalu::shell {

// The three pictures of the splash screen, 338 x 180 pixels each, drawn
// with the colours that their screen offers.
QPixmap SplashPicturePixmap(TSplashPicture picture);

}  // namespace dalu::shell
