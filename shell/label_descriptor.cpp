/*
 * Sizes, creates, places and fills the value labels and the caption of one chart axis. Measure
 * turns the owner's font into the cell metrics that PlaceLabel and PlaceCaption read, so it has to
 * run before them and again after a change of font or digits. SetLabelCount must have made a label
 * before its index can be placed or given a value.
 */
#include "shell/label_descriptor.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>

namespace dalu::shell {
namespace {

Qt::Alignment AlignmentOf(TLabelPosition position) {
  switch (position) {
    case TLabelPosition::Left:
      return Qt::AlignRight | Qt::AlignVCenter;
    case TLabelPosition::Right:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case TLabelPosition::Bottom:
      break;
  }
  return Qt::AlignHCenter | Qt::AlignVCenter;
}

}  // namespace

TLabelDescriptor::TLabelDescriptor(QWidget* owner, TLabelPosition position)
    : owner_(owner), position_(position), caption_(new QLabel(owner)) {}

void TLabelDescriptor::Measure() {
  const QFontMetrics metrics(owner_->font());
  // A digit count of 25 is measured as 20 zeros, one of -3 as an empty text.
  const int zeros = std::clamp(digits_, 0, kMostMeasuredDigits);
  metrics_ = MakeLabelMetrics(metrics.horizontalAdvance(QString(zeros, '0')), metrics.height());
}

void TLabelDescriptor::SetLabelCount(int count) {
  count = std::max(count, 0);
  // Labels go from the end, so lower indexes keep their widgets: from 5 to 3, labels 4 and 3 are
  // deleted.
  while (static_cast<int>(labels_.size()) > count) {
    delete labels_.back();
    labels_.pop_back();
  }
  while (static_cast<int>(labels_.size()) < count) {
    auto* label = new QLabel(owner_);
    label->setAlignment(AlignmentOf(position_));
    label->show();
    labels_.push_back(label);
  }
}

void TLabelDescriptor::DropLabels() { SetLabelCount(0); }

void TLabelDescriptor::PlaceLabel(int index, QPoint gridPoint) {
  // at() throws for an index without a label; a negative one turns into a huge unsigned value and
  // throws too.
  labels_.at(static_cast<std::size_t>(index))
      ->setGeometry(LabelRect(position_, gridPoint, metrics_));
}

void TLabelDescriptor::ShowValue(int index, double value) {
  labels_.at(static_cast<std::size_t>(index))
      ->setText(QString::fromStdString(LabelText(value, format_)));
}

void TLabelDescriptor::SetCaptionText(const std::string& text) {
  caption_->setText(QString::fromStdString(text));
}

void TLabelDescriptor::PlaceCaption(QPoint anchor) {
  anchor_ = anchor;
  // The size must be settled before CaptionTopLeft uses it.
  caption_->adjustSize();
  caption_->move(CaptionTopLeft(position_, anchor, caption_->size(), metrics_));
}

}  // namespace dalu::shell
