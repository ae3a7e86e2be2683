// The MIDI side of a device: its MIDI plugs.
#pragma once

#include "TarnBaseNode.h"
#include "TarnOwnedArray.h"
#include "TarnPlug.h"

class CTarnMIDINode : public CTarnBaseNode {
public:
    void SetMIDIIn(CTarnMIDIPlug* plugs) { m_in.Adopt(plugs); }
    void SetMIDIOut(CTarnMIDIPlug* plugs) { m_out.Adopt(plugs); }
    CTarnMIDIPlug* GetMIDIIn(std::uint32_t i) const { return m_in.At(i, GetInPlugNum()); }
    CTarnMIDIPlug* GetMIDIOut(std::uint32_t i) const { return m_out.At(i, GetOutPlugNum()); }
    std::uint32_t GetInPlugNum() const { return InPlugCount(); }
    void ReleasePlug(bool input) { (input ? m_in : m_out).Release(); }

private:
    TarnOwnedArray<CTarnMIDIPlug> m_in;
    TarnOwnedArray<CTarnMIDIPlug> m_out;
};
