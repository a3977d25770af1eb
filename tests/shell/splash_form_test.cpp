/*
 * Checks which picture the splash window shows for a screen's palette size and colour depth, how
 * the window looks, and how its holder frees it. The form test gets its expected picture from
 * ChooseSplashPicture, so the rule itself is pinned only by the table in the first test. The
 * holder test runs the deferred deletion by hand, since no event loop is running.
 */
#include "shell/splash_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include "tests/support/screenshot.h"

namespace dalu::shell {
namespace {

TEST(SplashForm, ThePictureSuitsTheScreensColours) {
  struct Case {
    int paletteEntries;
    int bitsPerPixel;
    TSplashPicture picture;
  };
  // A palette of 256 entries or more decides first, so 256 entries at 16 bits still give Image256.
  // Below that the depth decides: 15 bits give Image32768, 14 give Image16.
  const Case cases[] = {
      {16, 4, TSplashPicture::Image16},      {256, 8, TSplashPicture::Image256},
      {0, 24, TSplashPicture::Image32768},   {0, 32, TSplashPicture::Image32768},
      {0, 15, TSplashPicture::Image32768},   {0, 14, TSplashPicture::Image16},
      {0, 8, TSplashPicture::Image16},       {255, 8, TSplashPicture::Image16},
      {256, 16, TSplashPicture::Image256},   {65536, 16, TSplashPicture::Image256},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseSplashPicture(c.paletteEntries, c.bitsPerPixel), c.picture)
        << c.paletteEntries << " entries, " << c.bitsPerPixel << " bits";
}

TEST(SplashForm, BorderlessOnTopCentredAndShowsExactlyItsPicture) {
  struct Case {
    int paletteEntries;
    int bitsPerPixel;
    const char* name;
  };
  for (const Case& c : {Case{16, 4, "splash_16"}, Case{256, 8, "splash_256"}, Case{0, 24, "splash_32768"}}) {
    TSplashForm splash(c.paletteEntries, c.bitsPerPixel);
    splash.show();
    // The window is four pixels wider and higher than the 338 by 180 picture checked below.
    EXPECT_EQ(splash.size(), QSize(342, 184));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    const TSplashPicture shown = ChooseSplashPicture(c.paletteEntries, c.bitsPerPixel);
    EXPECT_EQ(splash.Shown(), shown);
    // A child widget counts as visible only while its window is shown, so these checks have to
    // follow show().
    EXPECT_EQ(splash.Image16->isVisible(), shown == TSplashPicture::Image16);
    EXPECT_EQ(splash.Image256->isVisible(), shown == TSplashPicture::Image256);
    EXPECT_EQ(splash.Image32768->isVisible(), shown == TSplashPicture::Image32768);
    EXPECT_EQ(splash.Image16->size(), QSize(338, 180));
    test::SaveScreenshot(splash, c.name);
  }
}

TEST(SplashForm, FreedOnceHoweverOftenItIsAskedFor) {
  TSplashHolder holder;
  holder.ShowSplash();
  // A QPointer turns null when its object is destroyed, so the test can watch the deletion without
  // touching freed memory.
  QPointer<TSplashForm> form = holder.Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  holder.FreeSplash();
  holder.FreeSplash();
  EXPECT_EQ(holder.Form(), nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  // Asks once more after the form is really gone, not merely waiting for deletion.
  holder.FreeSplash();
}

}  // namespace
}  // namespace dalu::shell
