/*
 * Computes motion curves: each wizard builds a function for the ideal position over normalised
 * time 0 to 1, and Compute samples it into the current curve and rates the outcome. The sine and
 * jerk-free shapes need just start, stop and, for the latter, the curve's time, while the two
 * point-to-point moves derive their own duration from speed and accelerations and store it in the
 * curve. The wizards keep no state of their own; they share the one curve given to SetCurve, which
 * has to be set before Calculate. Rating reads the stored points back through InterpolateCurve, so
 * it must follow the sampling.
 */
#include "curves/wizards.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "curves/curve.h"
#include "curves/drive_types.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

// Null until SetCurve is called. Compute and Rate dereference it unchecked, so each Calculate goes
// through Curve() first, which throws on null.
TCurve* currentCurve = nullptr;

// Position at normalised time u of the move being computed.
using Motion = std::function<double(double u)>;

constexpr int kRatingSamples = 8192;

// Floating-point faults of the original run time (a zero speed or
// acceleration) come out of C++ arithmetic as infinities and NaNs; they are
// raised here before any of them could become a point.
double Finite(double value) {
  // NaN and infinity get separate messages; both leave by exception, so no such value reaches the
  // rounding in Compute.
  if (std::isnan(value)) throw rtl::Exception("Invalid floating point operation");
  if (std::isinf(value)) throw rtl::Exception("Floating point division by zero");
  return value;
}

// Compares the ideal motion with the stored points on a grid of its own, independent of the
// sampling step. Failures become -1 because the points have already been replaced by the time this
// runs.
double Rate(const Motion& ideal) {
  try {
    const TCurve& curve = *currentCurve;
    const double play = curve.PlayTime();
    const double time = curve.Time();
    // With a time of 1000, play times from 990 to 1010 are rated and others give -1.
    if (1.01 * time < play || 0.99 * time > play) return -1;
    double sum = 0;
    for (int k = 0; k <= kRatingSamples; ++k) {
      const double u = static_cast<double>(k) / kRatingSamples;
      const double deviation = ideal(u) - InterpolateCurve(u);
      sum += deviation * deviation / kRatingSamples;
    }
    return std::isfinite(sum) ? sum : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

// The common frame: every sample is computed (and checked) first, then the
// points are replaced, then `afterSampling` (the moves set their time) runs
// and the result is rated.
double Compute(double step, const Motion& ideal, const std::function<void()>& afterSampling = nullptr) {
  std::vector<std::int32_t> samples;
  // u is multiplied out rather than summed, so rounding errors do not build up. The half step of
  // margin keeps the sample at u = 1 despite rounding: step 0.25 gives the five samples 0, 0.25,
  // 0.5, 0.75 and 1, and 1.25 is beyond the limit of 1.125.
  for (int i = 0;; ++i) {
    const double u = i * step;
    if (!(u < 1 + step / 2)) break;
    samples.push_back(rtl::Round(Finite(ideal(u))));
  }
  // From here on the old points are lost; an exception thrown while sampling leaves them
  // untouched.
  TCurve& curve = *currentCurve;
  curve.ClearPoints();
  for (std::int32_t sample : samples) curve.AppendPoint(sample);
  if (afterSampling) afterSampling();
  return Rate(ideal);
}

// Start and stop in controller steps; speed and accelerations in steps per
// second and per second squared.
struct Move {
  double x0, x1, v, a1, a2, dir;
};

// Speed and accelerations are divided by the motor's length scale, while the positions are taken
// as they are.
Move MoveOf(const TCurve& curve) {
  const int motor = curve.GetMotorType();
  double scale = GetLengthScale(motor);
  if (motor == MotorCorvak) scale /= 1000;
  Move move{static_cast<double>(curve.StartPosition()), static_cast<double>(curve.StopPosition()),
            curve.Speed() / scale, curve.StartAcc() / scale, curve.StopAcc() / scale, 1};
  if (motor == MotorVoiceCoil) {
    move.a1 *= 100;
    move.a2 *= 100;
  }
  // The direction is kept as a sign, so the profile formulas serve both ways; a move of zero
  // length counts as forward.
  if (move.x1 - move.x0 < 0) move.dir = -1;
  return move;
}

// A move of the two point-to-point wizards: its duration T in seconds and
// the position at t seconds.
struct MoveProfile {
  double T;
  std::function<double(double t)> position;
};

// Constant acceleration, cruise, constant braking. xa is where full speed is reached and xd where
// braking starts. From 0 to 100 with v = 10 and a1 = a2 = 10, xa = 5, xd = 95, ta = 1, tc = 10 and
// T = 11.
MoveProfile JumpProfile(const Move& m) {
  const double xa = m.x0 + m.dir * m.v * m.v / (2 * m.a1);
  const double xd = m.x1 - m.dir * m.v * m.v / (2 * m.a2);
  const double ta = m.v / m.a1;
  if ((xd - xa) * m.dir >= 0) {
    const double tc = std::fabs(xd - xa) / m.v + ta;
    const double T = m.v / m.a2 + tc;
    return {T, [=](double t) {
              if (t <= ta) return m.x0 + m.dir * m.a1 / 2 * t * t;
              if (t <= tc) return xa + m.dir * m.v * (t - ta);
              return m.x1 - m.dir * m.a2 / 2 * (T - t) * (T - t);
            }};
  }
  // The move is too short to reach v, so braking follows acceleration directly at xm, where both
  // phases have the same speed. From 0 to 10 with v = 20 and a1 = a2 = 10, xm = 5, t1 = 1 and T =
  // 2.
  const double xm = (m.x1 * m.a2 + m.x0 * m.a1) / (m.a1 + m.a2);
  const double t1 = std::sqrt(2 * std::fabs(xm - m.x0) / m.a1);
  const double T = t1 + t1 * m.a1 / m.a2;
  return {T, [=](double t) {
            if (t <= t1) return m.x0 + m.dir * m.a1 / 2 * t * t;
            return m.x1 - m.dir * m.a2 / 2 * (T - t) * (T - t);
          }};
}

// Acceleration rises linearly to its peak and falls back to zero, so its mean is half the peak and
// each ramp takes twice as long as in JumpProfile. The 0 to 100 move with v = 10 and both
// accelerations 10 gives ta = 2, tc = 10 and T = 12.
MoveProfile JerkLimitedProfile(const Move& m) {
  const double xa = m.x0 + m.dir * m.v * m.v / m.a1;
  const double xd = m.x1 - m.dir * m.v * m.v / m.a2;
  const bool cruise = (xd - xa) * m.dir >= 0;
  double vr, ta, T, s;
  if (cruise) {
    vr = m.v;
    ta = 2 * m.v / m.a1;
    const double tc = std::fabs(xd - xa) / m.v + ta;
    T = 2 * m.v / m.a2 + tc;
    s = tc;
  } else {
    // Without a cruise, vr is the peak speed at which both ramps together cover exactly the
    // distance: 20 steps with accelerations of 10 give vr = 10, ta = 2 and T = 4.
    vr = std::sqrt(m.a1 * m.a2 * std::fabs(m.x1 - m.x0) / (m.a1 + m.a2));
    ta = 2 * vr / m.a1;
    T = 2 * vr / m.a2 + ta;
    s = ta;
  }
  // s is the time at which braking starts and D how long it lasts.
  const double D = T - s;
  // Half a ramp covers a1 * ta * ta / 24, the cubic below at t = ta / 2; this constant makes the
  // two halves of the ramp meet.
  constexpr double K = 1.0 / 24;
  return {T, [=](double t) {
            if (t <= ta / 2) return m.x0 + m.dir * m.a1 / (3 * ta) * t * t * t;
            if (t < ta) {
              const double w = t - ta / 2;
              return m.x0 + m.dir * (K * m.a1 * ta * ta + vr / 2 * w + m.a1 / 2 * w * w - m.a1 / (3 * ta) * w * w * w);
            }
            if (cruise && t <= s) return xa + m.dir * vr * (t - ta);
            if (t <= s + D / 2) {
              // Braking mirrors the acceleration: w counts back from the middle of the braking
              // phase, and the distance is taken off the stop position.
              const double w = s + D / 2 - t;
              return m.x1 - m.dir * (K * m.a2 * D * D + vr / 2 * w + m.a2 / 2 * w * w - m.a2 / (3 * D) * w * w * w);
            }
            const double rest = T - t;
            return m.x1 - m.dir * m.a2 / (3 * D) * rest * rest * rest;
          }};
}

double ComputeMove(double step, const MoveProfile& move) {
  // An infinite or undefined duration, such as from zero speed over a distance, throws here before
  // any point changes.
  const double T = Finite(move.T);
  // The profile counts in seconds and the curve's time is a thousand times that. It is set before
  // the rating, which compares it with the play time.
  return Compute(
      step, [&](double u) { return move.position(u * T); }, [&] { currentCurve->SetTime(T * 1000); });
}

}  // namespace

void TWizard::SetCurve(TCurve* curve) { currentCurve = curve; }

TCurve& TWizard::Curve() {
  if (currentCurve == nullptr) throw rtl::Exception("No curve for the wizard");
  return *currentCurve;
}

double TWizard::Calculate(double) { return 0.0; }

double TSineWizard::Calculate(double step) {
  const double start = Curve().StartPosition();
  const double stop = Curve().StopPosition();
  // The sine runs from -1 to 1 over half a period, so the position starts and ends with zero
  // speed: 0 to 1000 gives 0, 146, 500, 854 and 1000 at quarter steps.
  return Compute(step, [=](double u) {
    return start + (stop - start) * (std::sin(std::numbers::pi * u - std::numbers::pi / 2) + 1) / 2;
  });
}

double TJerkfreeWizard::Calculate(double step) {
  const TCurve& curve = Curve();
  const double T = curve.Time();
  if (!(T > 0)) throw rtl::Exception("Invalid curve time");
  const double start = curve.StartPosition();
  const double stop = curve.StopPosition();
  // The jerk has constant size j with signs +, -, -, + over the four quarters. The factor 32 makes
  // the first two cover half the distance, j * q * q * q: for 0 to 100 and T = 4, j = 50, q = 1,
  // and the position is 50 at t = 2.
  const double j = 32 * (stop - start) / (T * T * T);
  const double q = T / 4;
  const auto position = [=](double t) {
    if (t < q) return start + j / 6 * t * t * t;
    if (t < 2 * q) {
      const double w = t - q;
      return start + j / 6 * q * q * q + j / 2 * q * q * w + j * q / 2 * w * w - j / 6 * w * w * w;
    }
    if (t < 3 * q) {
      // The second half mirrors the first about the midpoint, measured back from the stop
      // position.
      const double w = 3 * q - t;
      return stop - j / 6 * q * q * q - j / 2 * q * q * w - j * q / 2 * w * w + j / 6 * w * w * w;
    }
    const double rest = T - t;
    return stop - j / 6 * rest * rest * rest;
  };
  return Compute(step, [=](double u) { return position(T * u); });
}

double TJumpWizard::Calculate(double step) { return ComputeMove(step, JumpProfile(MoveOf(Curve()))); }

double TJerkLimited::Calculate(double step) { return ComputeMove(step, JerkLimitedProfile(MoveOf(Curve()))); }

// Works on the given curve, not the current one, and does not check the result: a zero speed or
// acceleration can come back as infinity or NaN instead of an exception.
double MoveDuration(const TCurve& curve, bool jerkLimited) {
  const Move move = MoveOf(curve);
  return jerkLimited ? JerkLimitedProfile(move).T : JumpProfile(move).T;
}

// A new wizard class needs its case here, or its name yields the Manual wizard.
std::unique_ptr<TWizard> GetWizard(const std::string& name) {
  switch (GetWizardTypeCode(name)) {
    case 2: return std::make_unique<TSineWizard>();
    case 3: return std::make_unique<TJumpWizard>();
    case 4: return std::make_unique<TJerkfreeWizard>();
    case 5: return std::make_unique<TJerkLimited>();
    default: return std::make_unique<TManualWizard>();
  }
}

double InterpolateCurve(double x) {
  if (currentCurve == nullptr || currentCurve->GetCount() == 0) return 0;
  const TCurve& curve = *currentCurve;
  // Points are read back as signed 16-bit words, so a stored 40000 counts as -25536.
  const auto word = [&](int index) { return static_cast<double>(static_cast<std::int16_t>(curve.GetPoint(index))); };
  const int n = curve.GetCount() - 1;
  const double position = x * n;
  // Keeps far-off positions and NaN away from the cast to int; NaN ends at the last point.
  if (!(std::fabs(position) < n + 1.0)) return word(position < 0 ? 0 : n);
  const int i = static_cast<int>(std::trunc(position));
  if (i < 0) return word(0);
  if (i >= n) return word(n);
  // With five points, x = 0.3 gives position 1.2, which is point 1 plus a fifth of the way to
  // point 2.
  return word(i) + (word(i + 1) - word(i)) * (position - i);
}

}  // namespace dalu::curves
