// Resource numbers of the patchbay. A Japanese system uses the localised resources at the plain number plus
// 10000; the test is made once, on first use, from the system script's language.
#pragma once

#include <cstdint>

struct PatchbayResourceIds {
    std::int16_t STR_LanguageType;
    std::int16_t STR_MANUAL;
    std::int16_t PPob_TarnPbMainWind;
    std::int16_t PPob_mListAudioView;
    std::int16_t PPob_mListMIDIView;
    std::int16_t PPob_AudioInputDlg;
    std::int16_t PPob_AudioOutputDlg;
    std::int16_t PPob_MIDIInputDlg;
    std::int16_t PPob_MIDIOutputDlg;
    std::int32_t CONFIRM_SAVE_ID;
    std::int16_t PPob_AudioAttributesDlg;
    std::int16_t PPob_MIDIAttributesDlg;
    std::int16_t PPob_NodeAdditionDlg;
    std::int32_t GET_ABOUT_ID;
    std::int32_t GET_RESOUCE_INFO_ID;
    std::int32_t GET_CONNECTED_PLUG_ID;
    std::int32_t rMENU_Disconnect;
    std::int32_t rMENU_DeleteNode;
};

// The numbers for a system whose script language is the given one.
PatchbayResourceIds PatchbayResourceIdsFor(std::int32_t language);
// The numbers of this system, computed on first use.
const PatchbayResourceIds& PatchbayResources();

// Numbers that are the same in every language.
inline constexpr std::int16_t PPob_Splash = 5308;
inline constexpr std::int16_t PPob_MessageDialog = 20000;
inline constexpr std::int16_t PPob_TwoStringDialog = 20001;
// Panes of the two-string dialog the model's manager shows: the OK button, then the texts that show ^0 and ^1.
inline constexpr std::int32_t kTwoStringOKButton = 1;
inline constexpr std::int32_t kTwoStringFirstText = 2;
inline constexpr std::int32_t kTwoStringSecondText = 3;
inline constexpr std::int16_t STRx_ManualNames = 5000;
inline constexpr std::int16_t STRx_ApplicationName = 200;
// The splash fades from the first picture to the second.
inline constexpr std::int16_t PICT_SplashFirst = 130;
inline constexpr std::int16_t PICT_SplashLast = 131;
