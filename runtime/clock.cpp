// The local clock: the system's local time (localtime_r over clock_gettime), or a moment
// pinned by a test. The pin is program-wide, as the clock itself is.
#include "runtime/clock.h"

#include <ctime>
#include <mutex>

#include "runtime/dates.h"

namespace kv {
namespace {

std::mutex pin_mutex;
std::optional<LocalDateTime> pinned;

}  // namespace

LocalDateTime LocalNow() {
  {
    std::lock_guard<std::mutex> lock(pin_mutex);
    if (pinned) return *pinned;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm fields{};
  localtime_r(&now.tv_sec, &fields);
  LocalDateTime moment;
  moment.year = fields.tm_year + 1900;
  moment.month = fields.tm_mon + 1;
  moment.day = fields.tm_mday;
  moment.hour = fields.tm_hour;
  moment.minute = fields.tm_min;
  moment.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;  // a leap second reads as :59
  moment.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return moment;
}

void PinClock(std::optional<LocalDateTime> moment) {
  {
    std::lock_guard<std::mutex> lock(pin_mutex);
    pinned = moment;
  }
  ForgetCurrentYear();
}

}  // namespace kv
