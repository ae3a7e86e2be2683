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
    // Lets go of a side's array that another node has taken over.
    void DetachPlugs(bool input) { (input ? m_in : m_out).Detach(); }

private:
    TarnOwnedArray<CTarnMIDIPlug> m_in;
    TarnOwnedArray<CTarnMIDIPlug> m_out;
};
