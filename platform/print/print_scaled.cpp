/*
 * Grabs the form as an image and draws it inside a single PrintJob, so an error while drawing
 * aborts the job. A null picture leaves the page empty.
 */
#include "platform/print/print_scaled.h"

#include <algorithm>

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "platform/print/printer.h"

namespace dalu::print {

void PrintScaled(Printer& printer, QWidget& form) {
  const QImage picture = form.grab().toImage();
  PrintJob job(printer);
  if (!picture.isNull()) {
    // The smaller ratio fits both sides: 800x600 on a 4800x6600 page gives min(6, 11) = 6, so
    // 4800x3600.
    const double scale = std::min(static_cast<double>(printer.PageWidth()) / picture.width(),
                                  static_cast<double>(printer.PageHeight()) / picture.height());
    printer.Canvas().StretchDraw(
        QRect(0, 0, Pixels(picture.width() * scale), Pixels(picture.height() * scale)), picture);
  }
  job.End();
}

}  // namespace dalu::print
