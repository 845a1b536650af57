#pragma once
// What the outcome of a safe removal tells the user: Korean lines separated by "\n", with what to
// do next when the medium could not be removed.
#include "platform/Eject.h"

#include <string>

namespace media {

std::string EjectMessage(const platform::EjectOutcome& outcome);

} // namespace media
