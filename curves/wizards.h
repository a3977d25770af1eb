#pragma once

#include <memory>
#include <string>

namespace dalu::curves {

class TCurve;

// A wizard fills the points of the current curve from a few of its fields
// (start and stop position, speed, accelerations, time) and rates the
// result; it also tells which of the editor's controls apply to it.
class TWizard {
public:
  virtual ~TWizard() = default;

  // The one current curve of all wizards (not owned).
  static void SetCurve(TCurve* curve);

  virtual bool ShowWizardType() const { return true; }
  virtual bool ShowMotorType() const { return true; }
  virtual bool ShowName() const { return true; }
  virtual bool ShowTime() const { return true; }
  virtual bool TimeEditable() const { return true; }
  virtual bool ShowStartPoint() const { return false; }
  virtual bool ShowEndPoint() const { return false; }
  virtual bool ShowSpeed() const { return false; }
  virtual bool ShowStartAcc() const { return false; }
  virtual bool ShowStopAcc() const { return false; }
  virtual bool ShowStartAccLimit() const { return false; }
  virtual bool ShowStopAccLimit() const { return false; }
  virtual bool ShowValueGrid() const { return false; }
  virtual bool ShowRemoveButton() const { return false; }
  virtual bool ShowAddButton() const { return false; }
  virtual bool ShowInsertButton() const { return false; }

  // Replaces the points with samples every `step` (a fraction of the move)
  // and answers the rating: the mean squared distance of the played curve
  // from the ideal motion, or -1 when the controller would play the curve
  // at a time more than 1 % off its own. The base leaves the points alone
  // and answers 0.
  virtual double Calculate(double step);

protected:
  static TCurve& Curve();
};

class TManualWizard : public TWizard {
public:
  bool ShowValueGrid() const override { return true; }
  bool ShowRemoveButton() const override { return true; }
  bool ShowAddButton() const override { return true; }
  bool ShowInsertButton() const override { return true; }
};

class TSineWizard : public TWizard {
public:
  bool ShowStartPoint() const override { return true; }
  bool ShowEndPoint() const override { return true; }
  double Calculate(double step) override;
};

class TJerkfreeWizard : public TWizard {
public:
  bool ShowStartPoint() const override { return true; }
  bool ShowEndPoint() const override { return true; }
  double Calculate(double step) override;
};

// The point-to-point moves compute their own time from the speed and the
// accelerations.
class TJumpWizard : public TWizard {
public:
  bool TimeEditable() const override { return false; }
  bool ShowStartPoint() const override { return true; }
  bool ShowEndPoint() const override { return true; }
  bool ShowSpeed() const override { return true; }
  bool ShowStartAcc() const override { return true; }
  bool ShowStopAcc() const override { return true; }
  double Calculate(double step) override;
};

class TJerkLimited : public TJumpWizard {
public:
  double Calculate(double step) override;
};

// A new wizard of the class whose type name (GetWizardTypeName) is `name`
// exactly, letter case included; any other name gives the Manual wizard.
std::unique_ptr<TWizard> GetWizard(const std::string& name);

// The duration in seconds of the move that the Point To Point wizard (or,
// with jerkLimited, the Limited Jerk wizard) computes for the curve.
double MoveDuration(const TCurve& curve, bool jerkLimited);

// The current curve's points (16-bit words) at normalised time x (0 to 1),
// by linear interpolation.
double InterpolateCurve(double x);

}  // namespace dalu::curves
