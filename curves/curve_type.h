#pragma once

#include <string>

namespace dalu::curves {

// The common base of the items that live in the curve lists and in the
// controller's curve section: curves (TCurve) and multitrigger tables
// (TMulti). Holders tell the two apart by class test.
class TCurveType {
public:
  virtual ~TCurveType() = default;

  virtual int GetMotorType() const = 0;
  virtual std::string GetName() const = 0;
  virtual bool IsValid() const = 0;
  // Number of data words the item occupies in the controller image.
  virtual int GetCount() const = 0;
  virtual bool IsChanged() const = 0;
  virtual void SetChanged(bool changed) = 0;
};

}  // namespace dalu::curves
