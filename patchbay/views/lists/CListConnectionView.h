// The list presentation of a connection panel: its row record and the sort orders its columns use.
#pragma once

#include "PPTypes.h"

class CTarnBasePlug;

class CListConnectionView {
public:
    // The record behind one row: an output plug and which of its connections the row stands for in the
    // connection list (-1 for an output without connections), an input plug (-1) in the input list.
    struct CBasePlugInfo {
        CTarnBasePlug* plug = nullptr;
        SInt32 connection = -1;
    };

    // Strict orders for a stable sort, descending by their key; peer-side orders read the row's own connection.
    static bool CompAudioWordClock(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioModuleNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIModuleNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool ComparePlugNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioFormat(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIFormat(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnWC(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnModNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnModNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnPlugNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnPlugNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnFormat(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnFormat(CBasePlugInfo a, CBasePlugInfo b);
};
