#pragma once

#include <cstdint>
#include <string>

#include "curves/curve_type.h"
#include "platform/rtl/string_list.h"
#include "shell/data_array.h"

namespace dalu::curves {

// A motion profile: a row of position (or current) points in controller
// steps that the controller plays back over the curve time. The points are
// 32-bit cells, but the controller holds 16-bit words: the measures read a
// stored value above 32767 as that value minus 65536.
class TCurve : public TCurveType {
public:
  TCurve();

  int GetMotorType() const override { return motorType_; }
  std::string GetName() const override { return name_; }
  bool IsValid() const override { return valid_; }
  int GetCount() const override { return points_.RowCount(); }
  bool IsChanged() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }

  std::int32_t GetPoint(int index) const { return points_.GetValue(0, index); }
  void SetPoint(int index, std::int32_t value) { points_.SetValue(0, index, value); }
  // Before index; index = count appends.
  void InsertPoint(int index, std::int32_t value);
  void DeletePoint(int index) { points_.DeleteRow(index); }
  void ClearPoints() { points_.SetRowCount(0); }
  void AppendPoint(std::int32_t value) { InsertPoint(GetCount(), value); }

  // Curve time in ms, from the first to the last point. A time outside
  // IsValidCurveTime is refused with "Invalid curve time".
  double Time() const { return time_; }
  void SetTime(double time);
  double GetFrequency() const { return 1000 / time_; }
  // Time := 1000 / frequency and 0; -1 (time unchanged) when the frequency
  // gives no valid curve time.
  int SetFrequency(double frequency);

  // Smallest and largest point; needs at least one point.
  void GetMinMax(std::int32_t& smallest, std::int32_t& largest) const;
  // Largest absolute difference between consecutive points.
  std::int32_t GetMaxStep() const;
  // The time and frequency at which the controller really plays the curve.
  double PlayTime() const;
  double PlayFrequency() const { return 1000 / PlayTime(); }
  // Value at t ms by linear interpolation, rounded halves to even.
  std::int32_t ValueAt(double t) const;
  int MaxPointCount() const;
  // Reduces the curve to MaxPointCount points sampled from the old ones.
  void Resample();

  // Names are texts of at most 255 characters.
  void SetName(const std::string& name) { name_ = rtl::CutLine(name); }
  void SetValid(bool valid) { valid_ = valid; }
  int EntryNumber() const { return entryNumber_; }
  void SetEntryNumber(int entry) { entryNumber_ = entry; }
  void SetMotorType(int motorType) { motorType_ = motorType; }
  int HeaderFlags() const { return headerFlags_; }
  void SetHeaderFlags(int flags) { headerFlags_ = flags & 0xF; }
  const std::string& WizardType() const { return wizardType_; }
  void SetWizardType(const std::string& wizard) { wizardType_ = wizard; }
  std::int32_t StartPosition() const { return startPosition_; }
  void SetStartPosition(std::int32_t position) { startPosition_ = position; }
  std::int32_t StopPosition() const { return stopPosition_; }
  void SetStopPosition(std::int32_t position) { stopPosition_ = position; }
  double Speed() const { return speed_; }
  void SetSpeed(double speed) { speed_ = speed; }
  double StartAcc() const { return startAcc_; }
  void SetStartAcc(double acc) { startAcc_ = acc; }
  double StopAcc() const { return stopAcc_; }
  void SetStopAcc(double acc) { stopAcc_ = acc; }
  double StartAccLimit() const { return startAccLimit_; }
  void SetStartAccLimit(double limit) { startAccLimit_ = limit; }
  double StopAccLimit() const { return stopAccLimit_; }
  void SetStopAccLimit(double limit) { stopAccLimit_ = limit; }
  bool Selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }

private:
  // A point as the controller's 16-bit word holds it.
  std::int32_t Word(int index) const;

  shell::TDataArray points_;
  std::string name_ = "New Curve";
  int entryNumber_ = 0;
  int motorType_;
  int headerFlags_ = 0;
  double time_ = 1000;
  std::string wizardType_ = "Manual";
  std::int32_t startPosition_ = 0;
  std::int32_t stopPosition_ = 0;
  double speed_ = 1;
  double startAcc_ = 1;
  double stopAcc_ = 1;
  double startAccLimit_ = 1;
  double stopAccLimit_ = 1;
  bool changed_ = false;
  bool valid_ = true;
  bool selected_ = false;
};

}  // namespace dalu::curves
