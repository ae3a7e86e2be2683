/*
 * Links one combo box to the device's transition speed setting, leaving reads and writes to the
 * shared helpers.
 */
#include "WordClockTransitionControl.h"

#include <QComboBox>

#include "CorePropertiesDialogImplementation.h"

namespace guiplugins {

WordClockTransitionControl::WordClockTransitionControl(VelmorTarn::ITarnDevice* device, QComboBox* list)
    : m_wordClockDevice(device), m_wordClockList(list) {
    // activated follows the person's picks only, so setwordClockTransitionSpeed can move the row
    // without causing a write.
    connect(list, qOverload<int>(&QComboBox::activated), this,
            &WordClockTransitionControl::wordClockTransitionSpeedSelected);
}

void WordClockTransitionControl::setwordClockTransitionSpeed() {
    showWordClockTransitionSpeed(m_wordClockDevice, m_wordClockList);
}

void WordClockTransitionControl::wordClockTransitionSpeedSelected(int index) {
    writeWordClockTransitionSpeed(m_wordClockDevice, index);
}

}  // namespace guiplugins
