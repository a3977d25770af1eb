#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QPoint>

#include "shell/chart_layout.h"

class QLabel;
class QWidget;

namespace dalu::shell {

// One axis's value labels and caption. The labels and the caption are
// child widgets of the chart (the chart frees them); the descriptor places
// them and gives them their texts.
class TLabelDescriptor {
public:
  static constexpr int kDefaultDigits = 6;
  static constexpr int kMostMeasuredDigits = 20;

  TLabelDescriptor(QWidget* owner, TLabelPosition position);
  TLabelDescriptor(const TLabelDescriptor&) = delete;
  TLabelDescriptor& operator=(const TLabelDescriptor&) = delete;

  TLabelPosition Position() const { return position_; }
  int Digits() const { return digits_; }
  void SetDigits(int digits) { digits_ = digits; }
  const std::string& Format() const { return format_; }
  void SetFormat(std::string format) { format_ = std::move(format); }

  // Takes the label cell from the owner's font: the width of Digits zeros
  // (at most 20), the height of "0".
  void Measure();
  const TLabelMetrics& Metrics() const { return metrics_; }
  int LabelWidth() const { return metrics_.LabelWidth; }
  int LabelHeight() const { return metrics_.LabelHeight; }
  int MarginX() const { return metrics_.MarginX; }
  int MarginY() const { return metrics_.MarginY; }
  QPoint Offset() const { return LabelOffset(position_, metrics_); }

  const std::vector<QLabel*>& Labels() const { return labels_; }
  void SetLabelCount(int count);
  void DropLabels();
  // Puts label `index` into its cell at the grid point.
  void PlaceLabel(int index, QPoint gridPoint);
  void ShowValue(int index, double value);

  QLabel* Caption() const { return caption_; }
  void SetCaptionText(const std::string& text);
  QPoint Anchor() const { return anchor_; }
  // Anchors the caption and puts it there at the size of its text.
  void PlaceCaption(QPoint anchor);

private:
  QWidget* owner_;
  TLabelPosition position_;
  int digits_ = kDefaultDigits;
  std::string format_ = "0.00";
  TLabelMetrics metrics_;
  std::vector<QLabel*> labels_;
  QLabel* caption_;
  QPoint anchor_;
};

}  // namespace dalu::shell
