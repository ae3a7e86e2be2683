// Names in panes: a model text (UTF-8) as a pane's Unicode descriptor, so that a window's title, a caption or an
// edit field shows every character of it (a pane that shows Mac Roman only, "?" for each character Mac Roman
// lacks), and what a pane holds as a model text.
#pragma once

#include <string>

class LPane;

void TarnSetPaneText(LPane& pane, const std::string& text);
std::string TarnPaneText(const LPane& pane);
