/*
 * Decodes a run's direction byte, so 0xC0 gives an output with the attribute flag set, and expands
 * its rate mask into a cleared list.
 */
#include "CPlugTypeEntry.h"

#include "KSVRates.h"

CPlugTypeEntry::CPlugTypeEntry(UInt32 numberOfPlugs, UInt32 startIndex, UInt8 directionByte, UInt32 rateMask)
    : m_rateMask(rateMask),
      m_numberOfPlugs(numberOfPlugs),
      m_startIndex(startIndex),
      m_isInput((directionByte & 0x80) == 0),
      m_attributeFlag((directionByte & 0x40) != 0) {}

void CPlugTypeEntry::GetSFCList(std::vector<UInt32>& list) const {
    list.clear();
    ksvhal::AppendRates(m_rateMask, list);
}
