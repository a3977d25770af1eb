/*
 * Turns the values of up to four sources into pixels for the Diagram, and the pointer's pixels
 * back into values. Each axis has an origin and a value per division, from which
 * ComputePixelValues derives the value per pixel that tracing, panning and the position read-out
 * share. While painting, the Diagram calls back for a colour, a first point and the next ones, and
 * then has the labels rewritten. A new origin or division value just schedules a repaint; new
 * pixel sizes or label digits also go through Resize.
 */
#include "shell/graph_control.h"

#include <QEvent>
#include <QLabel>

#include "platform/forms/exception_barrier.h"
#include "platform/rtl/exception.h"
#include "shell/diagram.h"
#include "shell/graph_object.h"

namespace dalu::shell {

// Members are initialised in declaration order, so diagram_ exists when infoLabel_ becomes its
// child. The entries of axes_ must stand in the order of TAxis, whose values index them.
TGraphControl::TGraphControl(QWidget* parent)
    : QWidget(parent),
      diagram_(new TDiagram(this)),
      infoLabel_(new QLabel(diagram_)),
      axes_{{{this, TLabelPosition::Bottom},
             {this, TLabelPosition::Left},
             {this, TLabelPosition::Right}}} {
  infoLabel_->setAlignment(Qt::AlignCenter);
  // The text never takes the mouse: a drag may start on it.
  infoLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  diagram_->OnGetParameter = [this](int n, std::uint32_t& color) { GetParameter(n, color); };
  diagram_->OnGetFirst = [this](int n, int& x, int& y, bool& valid) {
    GetFirstPoint(n, x, y, valid);
  };
  diagram_->OnGetNext = [this](int n, int& x, int& y, bool& valid) {
    GetNextPoint(n, x, y, valid);
  };
  diagram_->OnUpdateLabels = [this] { UpdateLabels(); };
  diagram_->OnMove = [this](int dx, int dy) { Pan(dx, dy); };
  diagram_->OnShowPos = [this](int x, int y, bool) { ShowPos(x, y); };
  // Until this runs, pixelValue is 0. The defaults give 1.0 / 50 = 0.02 per pixel on X and 1.0 /
  // 40 = 0.025 on both Y axes.
  ComputePixelValues();
}

TGraphControl::~TGraphControl() = default;

// The OnOrig handlers are called by Pan alone, so such a handler may set an origin without calling
// itself again.
void TGraphControl::SetOrigin(TAxis axis, double origin) {
  Axis(axis).origin = origin;
  diagram_->update();
}

void TGraphControl::SetDivValue(TAxis axis, double divValue) {
  Axis(axis).divValue = divValue;
  ComputePixelValues();
  diagram_->update();
}

void TGraphControl::SetLabDigits(TAxis axis, int digits) {
  TLabelDescriptor& labels = Axis(axis).labels;
  labels.SetDigits(digits);
  labels.Measure();
  labels.DropLabels();
  Resize();
  diagram_->update();
}

void TGraphControl::SetLabFormat(TAxis axis, const std::string& format) {
  Axis(axis).labels.SetFormat(format);
  diagram_->update();
}

std::string TGraphControl::Caption(TAxis axis) const {
  return Axis(axis).labels.Caption()->text().toStdString();
}

void TGraphControl::SetCaption(TAxis axis, const std::string& caption) {
  TLabelDescriptor& labels = Axis(axis).labels;
  labels.SetCaptionText(caption);
  // The anchor comes from the last layout; a new caption text does not start another one.
  labels.PlaceCaption(CaptionAnchor(layout_, labels.Position()));
}

void TGraphControl::SetCaptionY1Color(std::uint32_t color) {
  captionY1Color_ = color;
  SetCaptionColor(Axis(TAxis::Y1), color);
}

void TGraphControl::SetCaptionY2Color(std::uint32_t color) {
  captionY2Color_ = color;
  SetCaptionColor(Axis(TAxis::Y2), color);
}

void TGraphControl::SetCaptionColor(TChartAxis& axis, std::uint32_t color) {
  QLabel* caption = axis.labels.Caption();
  QPalette palette = caption->palette();
  palette.setColor(QPalette::WindowText, ColorOf(color));
  caption->setPalette(palette);
}

std::string TGraphControl::InfoLabelText() const { return infoLabel_->text().toStdString(); }

void TGraphControl::SetInfoLabelText(const std::string& text) {
  infoLabel_->setText(QString::fromStdString(text));
  CentreInfoLabel();
}

int TGraphControl::DivCountX() const { return diagram_->DivCountX(); }

int TGraphControl::DivCountY() const { return diagram_->DivCountY(); }

void TGraphControl::SetDivWidth(int pixels) {
  // ComputePixelValues divides by this width, so 0 or a negative value becomes 1.
  divWidth_ = std::max(pixels, 1);
  ComputePixelValues();
  Resize();
  diagram_->update();
}

void TGraphControl::SetDivHeigth(int pixels) {
  divHeigth_ = std::max(pixels, 1);
  ComputePixelValues();
  Resize();
  diagram_->update();
}

// The source must outlive its slot or be taken out with nullptr, since each paint calls it. A
// wrong index throws before anything is stored.
void TGraphControl::SetGraphObject(int index, TGraphObject* source) {
  if (index < 1 || index > kSourceCount) throw rtl::Exception("Index Error");
  sources_[static_cast<std::size_t>(index - 1)] = source;
  diagram_->update();
}

// Unlike the setter, an index outside 1 to 4 gives nullptr here, not an exception.
TGraphObject* TGraphControl::GraphObject(int index) const { return Source(index); }

// The order matters: the label metrics feed the layout, the layout sizes the Diagram and places
// the labels and captions, and the info label is centred last because it needs the Diagram's new
// size.
void TGraphControl::Resize() {
  for (TChartAxis& axis : axes_) axis.labels.Measure();
  layout_ = LayOutChart(size(), divWidth_, divHeigth_, Axis(TAxis::X).labels.Metrics(),
                        Axis(TAxis::Y1).labels.Metrics(), Axis(TAxis::Y2).labels.Metrics());
  diagram_->SetDivisions(layout_.DivWidth, layout_.DivHeight, layout_.DivCountX, layout_.DivCountY);
  diagram_->setGeometry(layout_.Diagram);
  PlaceLabels(Axis(TAxis::X), layout_.DivCountX);
  PlaceLabels(Axis(TAxis::Y1), layout_.DivCountY);
  PlaceLabels(Axis(TAxis::Y2), layout_.DivCountY);
  UpdateLabels();
  PlaceCaptions();
  CentreInfoLabel();
}

void TGraphControl::UpdateLabels() {
  for (TChartAxis& axis : axes_) {
    const int count = static_cast<int>(axis.labels.Labels().size());
    // Origin 10 with 2.5 per division shows 10, 12.5, 15 and so on. Multiplying by the index keeps
    // rounding errors from adding up along the axis.
    for (int i = 0; i < count; ++i) axis.labels.ShowValue(i, axis.origin + i * axis.divValue);
  }
}

void TGraphControl::resizeEvent(QResizeEvent*) {
  forms::Guarded([this] { Resize(); });
}

void TGraphControl::changeEvent(QEvent* event) {
  // A new font changes the text sizes while the control's size may stay the same, so no resize
  // event can be relied on.
  if (event->type() == QEvent::FontChange) forms::Guarded([this] { Resize(); });
  QWidget::changeEvent(event);
}

void TGraphControl::ComputePixelValues() {
  Axis(TAxis::X).pixelValue = Axis(TAxis::X).divValue / divWidth_;
  Axis(TAxis::Y1).pixelValue = Axis(TAxis::Y1).divValue / divHeigth_;
  Axis(TAxis::Y2).pixelValue = Axis(TAxis::Y2).divValue / divHeigth_;
}

void TGraphControl::PlaceLabels(TChartAxis& axis, int divCount) {
  // Both edges carry a label: 5 divisions need 6.
  axis.labels.SetLabelCount(divCount + 1);
  for (int i = 0; i <= divCount; ++i)
    axis.labels.PlaceLabel(i, LabelGridPoint(layout_, axis.labels.Position(), i));
}

void TGraphControl::PlaceCaptions() {
  for (TChartAxis& axis : axes_)
    axis.labels.PlaceCaption(CaptionAnchor(layout_, axis.labels.Position()));
}

void TGraphControl::CentreInfoLabel() {
  // The label must take the size of its text first, as the centring uses that size.
  infoLabel_->adjustSize();
  infoLabel_->move((diagram_->width() - infoLabel_->width()) / 2,
                   (diagram_->height() - infoLabel_->height()) / 2);
}

TGraphObject* TGraphControl::Source(int n) const {
  return n >= 1 && n <= kSourceCount ? sources_[static_cast<std::size_t>(n - 1)] : nullptr;
}

void TGraphControl::GetParameter(int n, std::uint32_t& color) const {
  // An empty slot leaves the colour as the caller set it; the Diagram passes in 0, black.
  if (const TGraphObject* source = Source(n)) color = source->Color();
}

void TGraphControl::GetFirstPoint(int n, int& x, int& y, bool& valid) const {
  valid = false;
  TGraphObject* source = Source(n);
  if (source == nullptr) return;
  // Rewinds the source to the left edge, so that the call below fetches the first point of the
  // trace.
  source->SetFirst(Axis(TAxis::X).origin);
  GetNextPoint(n, x, y, valid);
}

// A point the source does not answer, or one that has no pixel, leaves the
// coordinates as they were and ends the trace.
void TGraphControl::GetNextPoint(int n, int& x, int& y, bool& valid) const {
  valid = false;
  TGraphObject* source = Source(n);
  if (source == nullptr) return;
  double valueX = 0;
  double valueY = 0;
  bool usesY2 = false;
  // GetValue does not touch this when the source is inactive or has no handler, so it has to start
  // out false.
  bool answered = false;
  source->GetValue(valueX, valueY, usesY2, answered);
  if (!answered) return;
  const TChartAxis& xAxis = Axis(TAxis::X);
  // The axis is chosen anew for every point, from what the source has just answered.
  const TChartAxis& yAxis = Axis(usesY2 ? TAxis::Y2 : TAxis::Y1);
  const std::optional<int> pixelX = PixelOf(valueX, xAxis.origin, xAxis.pixelValue);
  const std::optional<int> pixelY = PixelOf(valueY, yAxis.origin, yAxis.pixelValue);
  if (!pixelX || !pixelY) return;
  x = *pixelX;
  y = *pixelY;
  valid = true;
}

// The Diagram passes the old pointer position minus the new one. Dragging 10 pixels right gives dx
// = -10; at 0.02 per pixel the X origin falls by 0.2 and the traces move right with the pointer.
// Screen y grows downwards, hence the minus for Y: 10 pixels down gives dy = -10 and raises an
// origin by 0.25 at 0.025 per pixel. Each Y axis shifts by its own scale, so all traces move
// equally far.
void TGraphControl::Pan(int dx, int dy) {
  if (dx != 0) {
    TChartAxis& x = Axis(TAxis::X);
    x.origin += dx * x.pixelValue;
    if (OnOrigXChange) OnOrigXChange(x.origin);
  }
  if (dy != 0) {
    TChartAxis& y1 = Axis(TAxis::Y1);
    y1.origin -= dy * y1.pixelValue;
    if (OnOrigY1Change) OnOrigY1Change(y1.origin);
    TChartAxis& y2 = Axis(TAxis::Y2);
    y2.origin -= dy * y2.pixelValue;
    if (OnOrigY2Change) OnOrigY2Change(y2.origin);
  }
  diagram_->update();
}

void TGraphControl::ShowPos(int x, int y) const {
  // With origin 10 and 0.02 per pixel, x = 50 reads 11. During a drag the Diagram sends (0, 0), so
  // the handlers receive the origins themselves.
  const double valueX = x * Axis(TAxis::X).pixelValue + Axis(TAxis::X).origin;
  if (OnShowPos1) OnShowPos1(valueX, y * Axis(TAxis::Y1).pixelValue + Axis(TAxis::Y1).origin);
  if (OnShowPos2) OnShowPos2(valueX, y * Axis(TAxis::Y2).pixelValue + Axis(TAxis::Y2).origin);
}

}  // namespace dalu::shell
