#pragma once

namespace dalu::forms {

// The hourglass for the length of a scope: a long operation shows the wait
// cursor over every window of the program and the previous cursor comes back
// on every path out of the scope. Nested guards stack.
class HourglassCursor {
public:
  HourglassCursor();
  ~HourglassCursor();
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
  bool shown_;
};

}  // namespace dalu::forms
