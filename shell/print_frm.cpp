/*
 * Prints a chart that belongs to another window by borrowing the live widget for a moment.
 * PrintChart fills the memo, sizes the form around the chart, moves the chart into the white panel
 * and asks for a printer. PrintTo then scales the laid-out form to the page, drawing the panel as
 * an image and the memo line by line. A scope object returns the chart to its window, whether or
 * not anything was printed.
 */
#include "shell/print_frm.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>

#include "platform/forms/prompts.h"
#include "platform/print/printer.h"
#include "platform/rtl/numbers.h"
#include "shell/program_form.h"

namespace dalu::shell {

namespace {

constexpr int kFontPixels = 11;
constexpr const char* kFontName = "Courier New";
// Room around the memo's text and the panel, as the form lays them out.
constexpr int kMemoMargin = 10;
constexpr int kExtraWidth = 10;
constexpr int kExtraHeight = 50;

// Puts a widget back where it was in its window (parent, place in the
// layout, stretch and font) when the scope ends.
class MovedWidget {
public:
  // The place and stretch must be read before the move, because the old layout drops a widget that
  // gets another parent. Only box layouts are remembered; in any other case the index stays -1 and
  // just the parent and font are restored.
  explicit MovedWidget(QWidget& widget)
      : widget_(widget), home_(widget.parentWidget()), font_(widget.font()) {
    layout_ = home_ != nullptr ? qobject_cast<QBoxLayout*>(home_->layout()) : nullptr;
    if (layout_ != nullptr) {
      index_ = layout_->indexOf(&widget);
      if (index_ >= 0) stretch_ = layout_->stretch(index_);
    }
  }
  ~MovedWidget() {
    widget_.setParent(home_);
    widget_.setFont(font_);
    if (layout_ != nullptr && index_ >= 0) layout_->insertWidget(index_, &widget_, stretch_);
    // setParent hides a widget, so it has to be shown again.
    widget_.show();
  }
  MovedWidget(const MovedWidget&) = delete;
  MovedWidget& operator=(const MovedWidget&) = delete;

private:
  QWidget& widget_;
  QWidget* home_;
  QFont font_;
  QBoxLayout* layout_ = nullptr;
  int index_ = -1;
  int stretch_ = 0;
};

}  // namespace

TPrintFrm::TPrintFrm(QWidget* parent)
    : QWidget(parent, Qt::Window), infoMemo_(new QPlainTextEdit(this)), graphPnl_(new QWidget(this)) {
  setObjectName("PrintFrm");
  setWindowTitle("Print Form");
  QFont font(kFontName);
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(kFontPixels);
  setFont(font);
  setAutoFillBackground(true);
  setStyleSheet("TPrintFrm, QPlainTextEdit { background: white; color: black; }");

  infoMemo_->setObjectName("InfoMemo");
  infoMemo_->setReadOnly(true);
  infoMemo_->setFrameShape(QFrame::NoFrame);
  // Without wrapping each line takes exactly one row, which the height computed in SetLines relies
  // on.
  infoMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  infoMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  infoMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  infoMemo_->setFocusPolicy(Qt::NoFocus);

  graphPnl_->setObjectName("GraphPnl");
  WhiteChartPanel(*graphPnl_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(infoMemo_);
  // The stretch gives the panel all the height that the fixed-height memo leaves.
  layout->addWidget(graphPnl_, 1);
}

void TPrintFrm::SetLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << QString::fromStdString(line);
  infoMemo_->setPlainText(text.join('\n'));
  const int lineHeight = QFontMetrics(infoMemo_->font()).height();
  // Three lines of 13 pixels give 3 * 13 + 10 = 49.
  infoMemo_->setFixedHeight(lineHeight * static_cast<int>(lines.size()) + kMemoMargin);
}

void TPrintFrm::PrintChart(QWidget& chart, const std::vector<std::string>& lines) {
  SetLines(lines);
  // Uses the chart's size in its own window, so it must come before the move, after which the
  // panel's layout sizes the chart. A 600 x 400 chart under a 49 pixel memo makes the form 610 x
  // 499.
  resize(chart.width() + kExtraWidth, chart.height() + infoMemo_->height() + kExtraHeight);
  show();
  {
    const MovedWidget moved(chart);
    chart.setParent(graphPnl_);
    chart.setFont(graphPnl_->font());
    graphPnl_->layout()->addWidget(&chart);
    chart.show();
    const std::optional<forms::PrintChoice> choice =
        forms::CurrentPrompts().Print(forms::PrintDialog{.selectionEnabled = false});
    // An empty choice means the dialog was cancelled. The choice is applied first because PrintTo
    // reads the page size and resolution from the printer.
    if (choice) {
      print::Printer& printer = print::ThePrinter();
      printer.Choose(*choice);
      PrintTo(printer);
    }
  }
  hide();
}

void TPrintFrm::PrintTo(print::Printer& printer) {
  // The smaller ratio wins so that both directions fit. A 610 x 499 form on a 4880 x 6986 page
  // gives min(8, 14) = 8. The casts prevent an integer division.
  const double scale = std::min(static_cast<double>(printer.PageWidth()) / width(),
                                static_cast<double>(printer.PageHeight()) / height());
  const auto scaled = [scale](int pixels) { return print::Pixels(pixels * scale); };
  const QRect panel = graphPnl_->geometry();
  // Grabbed at screen resolution with the chart inside, so the chart must still be in the panel
  // here.
  const QImage picture = graphPnl_->grab().toImage();

  print::PrintJob job(printer);
  print::PrinterCanvas& canvas = printer.Canvas();
  canvas.StretchDraw(QRect(scaled(panel.x()), scaled(panel.y()), scaled(panel.width()), scaled(panel.height())),
                     picture);
  // The lines as text in the memo's fixed-pitch font, at the size the
  // scaled form gives it, so that the printout keeps them as text.
  canvas.Font().name = kFontName;
  // Converts pixels to points, 72 to the inch: at scale 8 and 600 dots per inch, 11 * 8 * 72 / 600
  // = 10.56, rounded to 11. The size is kept at 1 or more.
  canvas.Font().size = std::max(1, rtl::Round(kFontPixels * scale * 72 / printer.LogPixelsY()));
  const QFontMetrics metrics(infoMemo_->font());
  const QPoint origin = infoMemo_->geometry().topLeft() + infoMemo_->contentsRect().topLeft();
  const int left = origin.x() + static_cast<int>(infoMemo_->document()->documentMargin());
  // Counted in form pixels and scaled anew for each line, so rounding errors do not add up down
  // the page.
  int top = origin.y() + static_cast<int>(infoMemo_->document()->documentMargin());
  for (const QString& line : infoMemo_->toPlainText().split('\n')) {
    canvas.TextOut(scaled(left), scaled(top), line.toStdString());
    top += metrics.height();
  }
  job.End();
}

// The panel must not have a layout yet, since a widget takes only one. The background is filled
// from the palette only with autoFillBackground on.
QVBoxLayout* WhiteChartPanel(QWidget& panel) {
  panel.setAutoFillBackground(true);
  QPalette white = panel.palette();
  white.setColor(QPalette::Window, Qt::white);
  panel.setPalette(white);
  auto* column = new QVBoxLayout(&panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

TPrintFrm& CreatePrintFrm(QWidget* mainWindow) { return TProgramForm<TPrintFrm>::Create(mainWindow); }

TPrintFrm& PrintFrm() { return TProgramForm<TPrintFrm>::Get("The print form"); }

}  // namespace dalu::shell
