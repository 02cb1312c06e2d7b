/*
 * Default calendar entry: coordinates at zero and both flags false.
 */
#include "Lumivex/ScheduleObject.h"

ScheduleObject::ScheduleObject()
    : latitude_(0.0), longitude_(0.0), isFavorite_(false), isAllday_(false) {}
