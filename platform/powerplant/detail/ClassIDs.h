// The class ids the framework's classes register under.
#pragma once

#include "PPTypes.h"

// Gives the framework's classes their four-character ids as plain ClassIDT values, which pass to
// URegistrar without a cast. The characters are what layouts store, so changing a code cuts
// existing layouts off from the class. Each code must stay unique, since the registrar holds one
// creator per id and a second registration would replace the first.
enum : ClassIDT {
    classID_Pane = FOUR_CHAR_CODE("pane"),
    classID_View = FOUR_CHAR_CODE("view"),
    classID_Window = FOUR_CHAR_CODE("wind"),
    classID_DialogBox = FOUR_CHAR_CODE("dbox"),
    classID_StdButton = FOUR_CHAR_CODE("pbut"),
    classID_PushButton = FOUR_CHAR_CODE("push"),
    classID_CheckBox = FOUR_CHAR_CODE("cbox"),
    classID_Caption = FOUR_CHAR_CODE("capt"),
    classID_StaticText = FOUR_CHAR_CODE("stxt"),
    classID_EditText = FOUR_CHAR_CODE("etxt"),
    classID_ScrollBar = FOUR_CHAR_CODE("sbar"),
    classID_PopupButton = FOUR_CHAR_CODE("popb"),
    classID_ProgressBar = FOUR_CHAR_CODE("pbar"),
    classID_Picture = FOUR_CHAR_CODE("pict"),
    classID_MultiPanelView = FOUR_CHAR_CODE("mpvw"),
    classID_PlaceHolder = FOUR_CHAR_CODE("plac"),
    classID_CicnButton = FOUR_CHAR_CODE("cicn"),
    classID_CmdBevelButton = FOUR_CHAR_CODE("cbbt"),
    classID_RadioGroup = FOUR_CHAR_CODE("radg"),
    classID_TabGroup = FOUR_CHAR_CODE("tabg"),
    classID_OffscreenView = FOUR_CHAR_CODE("offv"),
};
