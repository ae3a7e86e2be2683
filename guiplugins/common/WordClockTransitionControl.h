// The word-clock transition speed list of a property dialog: it shows the device's "DetectionFastFlag" and writes
// the person's choice back. The implementations of the dialogs that offer the list derive from it.
#pragma once

#include <QObject>

class QComboBox;

namespace VelmorTarn {
class ITarnDevice;
}

namespace guiplugins {

class WordClockTransitionControl : public QObject {
    Q_OBJECT

public:
    // Follows the person's choices in list from now on; shows nothing until setwordClockTransitionSpeed.
    WordClockTransitionControl(VelmorTarn::ITarnDevice* device, QComboBox* list);

    void setwordClockTransitionSpeed();

public slots:
    void wordClockTransitionSpeedSelected(int index);

private:
    VelmorTarn::ITarnDevice* m_wordClockDevice;
    QComboBox* m_wordClockList;
};

}  // namespace guiplugins
