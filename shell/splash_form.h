#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;

namespace dalu::shell {

enum class TSplashPicture { Image16, Image256, Image32768 };

// The picture that suits a screen: its palette's size (0 without one) and
// its bits per pixel.
TSplashPicture ChooseSplashPicture(int paletteEntries, int bitsPerPixel);

// The splash screen of the start-up: borderless, always on top, centred,
// 342 x 184 pixels, one picture in a single-border panel.
class TSplashForm : public QWidget {
public:
  static constexpr int kWidth = 342;
  static constexpr int kHeight = 184;

  // Chooses the picture for the screen the form is shown on.
  TSplashForm();
  // The picture for the given screen (tests).
  TSplashForm(int paletteEntries, int bitsPerPixel);

  TSplashPicture Shown() const { return shown_; }
  QLabel* Image16 = nullptr;
  QLabel* Image256 = nullptr;
  QLabel* Image32768 = nullptr;

private:
  void Show(TSplashPicture picture);
  void CentreOnScreen();

  QFrame* panel_;
  TSplashPicture shown_ = TSplashPicture::Image16;
};

// The program's one splash form, from its showing until the start-up frees
// it; freeing is safe to ask for any number of times.
class TSplashHolder {
public:
  // Creates the form without owner, shows it and paints it at once.
  void ShowSplash();
  void FreeSplash();
  TSplashForm* Form() const { return form_; }

private:
  QPointer<TSplashForm> form_;
};

}  // namespace dalu::shell
