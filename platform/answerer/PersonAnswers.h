// The Qt dialogs through which a person answers (answerer mode Person).
#pragma once

#include "Answerer.h"

namespace platform::detail {

Answer askPerson(const Question& question);
// Closes the menu open for that key, if any (Question::menu).
void dismissPersonMenu(const void* menu);
// Closes every alert, menu and file dialog open now, as its close box does. The GUI thread only.
void closePersonQuestions();

}  // namespace platform::detail
