#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "shell/chart_layout.h"
#include "shell/label_descriptor.h"

class QLabel;

namespace dalu::shell {

class TDiagram;
class TGraphObject;

enum class TAxis { X = 0, Y1 = 1, Y2 = 2 };

// The chart control: a grid of divisions with up to four traces, an X axis
// below and two independent Y axes (Y1 left, Y2 right) with value labels
// that follow the scale, axis captions, a centred information text, panning
// with the left mouse button and the position under the pointer. It holds
// no data: every paint asks the sources for all their points again.
class TGraphControl : public QWidget {
  Q_OBJECT

public:
  static constexpr int kSourceCount = 4;

  explicit TGraphControl(QWidget* parent = nullptr);
  ~TGraphControl() override;

  // The values under the pointer (X, and Y on the Y1 resp. Y2 scale).
  std::function<void(double x, double y)> OnShowPos1;
  std::function<void(double x, double y)> OnShowPos2;
  // An origin moved by panning.
  std::function<void(double x)> OnOrigXChange;
  std::function<void(double y)> OnOrigY1Change;
  std::function<void(double y)> OnOrigY2Change;

  TDiagram* Diagram() const { return diagram_; }
  QLabel* InfoLabel() const { return infoLabel_; }
  TLabelDescriptor& Labels(TAxis axis) { return Axis(axis).labels; }
  const TLabelDescriptor& Labels(TAxis axis) const { return Axis(axis).labels; }

  // Value at the left edge (X) or the bottom edge (Y); setting repaints.
  double Origin(TAxis axis) const { return Axis(axis).origin; }
  void SetOrigin(TAxis axis, double origin);
  // Value span of one division, and of one pixel (recomputed from it).
  double DivValue(TAxis axis) const { return Axis(axis).divValue; }
  void SetDivValue(TAxis axis, double divValue);
  double PixelValue(TAxis axis) const { return Axis(axis).pixelValue; }
  int LabDigits(TAxis axis) const { return Axis(axis).labels.Digits(); }
  void SetLabDigits(TAxis axis, int digits);
  const std::string& LabFormat(TAxis axis) const { return Axis(axis).labels.Format(); }
  void SetLabFormat(TAxis axis, const std::string& format);
  std::string Caption(TAxis axis) const;
  void SetCaption(TAxis axis, const std::string& caption);

  // The published properties by their own names.
  double OriginX() const { return Origin(TAxis::X); }
  double OriginY1() const { return Origin(TAxis::Y1); }
  double OriginY2() const { return Origin(TAxis::Y2); }
  void SetOriginX(double origin) { SetOrigin(TAxis::X, origin); }
  void SetOriginY1(double origin) { SetOrigin(TAxis::Y1, origin); }
  void SetOriginY2(double origin) { SetOrigin(TAxis::Y2, origin); }
  double DivValueX() const { return DivValue(TAxis::X); }
  double DivValueY1() const { return DivValue(TAxis::Y1); }
  double DivValueY2() const { return DivValue(TAxis::Y2); }
  void SetDivValueX(double value) { SetDivValue(TAxis::X, value); }
  void SetDivValueY1(double value) { SetDivValue(TAxis::Y1, value); }
  void SetDivValueY2(double value) { SetDivValue(TAxis::Y2, value); }
  double PixelValueX() const { return PixelValue(TAxis::X); }
  double PixelValueY1() const { return PixelValue(TAxis::Y1); }
  double PixelValueY2() const { return PixelValue(TAxis::Y2); }
  int LabDigitsX() const { return LabDigits(TAxis::X); }
  int LabDigitsY1() const { return LabDigits(TAxis::Y1); }
  int LabDigitsY2() const { return LabDigits(TAxis::Y2); }
  void SetLabDigitsX(int digits) { SetLabDigits(TAxis::X, digits); }
  void SetLabDigitsY1(int digits) { SetLabDigits(TAxis::Y1, digits); }
  void SetLabDigitsY2(int digits) { SetLabDigits(TAxis::Y2, digits); }
  const std::string& LabFormatX() const { return LabFormat(TAxis::X); }
  const std::string& LabFormatY1() const { return LabFormat(TAxis::Y1); }
  const std::string& LabFormatY2() const { return LabFormat(TAxis::Y2); }
  void SetLabFormatX(const std::string& format) { SetLabFormat(TAxis::X, format); }
  void SetLabFormatY1(const std::string& format) { SetLabFormat(TAxis::Y1, format); }
  void SetLabFormatY2(const std::string& format) { SetLabFormat(TAxis::Y2, format); }
  std::string CaptionX() const { return Caption(TAxis::X); }
  std::string CaptionY1() const { return Caption(TAxis::Y1); }
  std::string CaptionY2() const { return Caption(TAxis::Y2); }
  void SetCaptionX(const std::string& caption) { SetCaption(TAxis::X, caption); }
  void SetCaptionY1(const std::string& caption) { SetCaption(TAxis::Y1, caption); }
  void SetCaptionY2(const std::string& caption) { SetCaption(TAxis::Y2, caption); }
  // Caption font colours, 0x00BBGGRR.
  std::uint32_t CaptionY1Color() const { return captionY1Color_; }
  std::uint32_t CaptionY2Color() const { return captionY2Color_; }
  void SetCaptionY1Color(std::uint32_t color);
  void SetCaptionY2Color(std::uint32_t color);
  std::string InfoLabelText() const;
  // Sets the text and centres the info label on the Diagram.
  void SetInfoLabelText(const std::string& text);

  int DivCountX() const;
  int DivCountY() const;
  // Pixels per division, at least 1; setting lays the chart out again.
  int DivWidth() const { return divWidth_; }
  int DivHeigth() const { return divHeigth_; }
  void SetDivWidth(int pixels);
  void SetDivHeigth(int pixels);

  const TChartLayout& Layout() const { return layout_; }
  int LeftWidth() const { return layout_.LeftWidth; }
  int RightWidth() const { return layout_.RightWidth; }
  int TopHeight() const { return layout_.TopHeight; }
  int BottomHeight() const { return layout_.BottomHeight; }
  int DiagramWidth() const { return layout_.DiagramWidth; }
  int DiagramHeight() const { return layout_.DiagramHeight; }

  // Source 1 to 4 (not owned; nullptr empties the slot). Another index
  // raises "Index Error".
  void SetGraphObject(int index, TGraphObject* source);
  TGraphObject* GraphObject(int index) const;

  // The layout for the control's size: margins, Diagram, labels, captions
  // and the info label. Runs on every size change.
  void Resize();
  // The label values from the origins and division values; also run after
  // every paint of the Diagram.
  void UpdateLabels();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct TChartAxis {
    TChartAxis(QWidget* owner, TLabelPosition position) : labels(owner, position) {}
    double origin = 0;
    double divValue = 1.0;
    double pixelValue = 0;
    TLabelDescriptor labels;
  };

  TChartAxis& Axis(TAxis axis) { return axes_[static_cast<std::size_t>(axis)]; }
  const TChartAxis& Axis(TAxis axis) const { return axes_[static_cast<std::size_t>(axis)]; }
  void ComputePixelValues();
  void PlaceLabels(TChartAxis& axis, int divCount);
  void PlaceCaptions();
  void CentreInfoLabel();
  void SetCaptionColor(TChartAxis& axis, std::uint32_t color);

  TGraphObject* Source(int n) const;
  void GetParameter(int n, std::uint32_t& color) const;
  void GetFirstPoint(int n, int& x, int& y, bool& valid) const;
  void GetNextPoint(int n, int& x, int& y, bool& valid) const;
  void Pan(int dx, int dy);
  void ShowPos(int x, int y) const;

  TDiagram* diagram_;
  QLabel* infoLabel_;
  std::array<TChartAxis, 3> axes_;
  int divWidth_ = 50;
  int divHeigth_ = 40;
  std::uint32_t captionY1Color_ = 0;
  std::uint32_t captionY2Color_ = 0;
  std::array<TGraphObject*, kSourceCount> sources_{};
  TChartLayout layout_;
};

}  // namespace dalu::shell
