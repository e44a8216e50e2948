#pragma once
// The codecs of dates and durations, for the files that describe such fields: apart from
// fields.hpp so that the components with none do not compile <chrono>.
#include "platform/core/wall_clock.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

CHOMP_VALUE_CODEC(DateTime, "datetime")
CHOMP_VALUE_CODEC(Duration, "duration")

}  // namespace chomp
