// The local clock behind one seam: TODAY, CLOCK and the two-digit-year rule read "now"
// only through LocalNow(), so tests can pin the date and time of day.
#pragma once

#include <optional>

namespace kv {

// A moment of local time, broken into calendar and clock fields.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The current local time: the pinned moment when one is set, otherwise the system clock.
LocalDateTime LocalNow();

// Pins the clock to `moment` (tests); std::nullopt goes back to the system clock. Pinning
// also forgets the current year cached by the two-digit-year rule.
void PinClock(std::optional<LocalDateTime> moment);

}  // namespace kv
