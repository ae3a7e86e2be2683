// The Qt dialogs through which a person answers (answerer mode Person).
#pragma once

#include "Answerer.h"

namespace platform::detail {

Answer askPerson(const Question& question);

}  // namespace platform::detail
