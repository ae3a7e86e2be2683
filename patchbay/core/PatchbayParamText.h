// Dialog texts that show ^0..^3: the framework's captions do not replace them themselves, so a dialog's captions
// are filled from the ParamText texts once it is made.
#pragma once

class LView;

// Replaces ^0..^3 in the text of every caption directly inside view. A caption is one line, which its place in
// the layout already starts, so returns that open the filled text are dropped.
void FillParamTexts(LView* view);
