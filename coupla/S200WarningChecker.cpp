#include "S200WarningChecker.h"

#include <iostream>
#include <vector>

#include <QObject>

#include "CTarnBusContainer.h"
#include "ErrorTexts.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "WarningDialogImplementation.h"

S200WarningChecker::S200WarningChecker(CTarnBusContainer* container, VelmorTarn::ItCMS* cms)
    : m_cms(cms), m_busContainer(container), m_busEventObserver(&container->m_busChangeMux, this) {
    busChangeEvent();
}

void S200WarningChecker::busChangeEvent() {
    try {
        m_devices.clear();
        m_mismatchFound = false;
        for (VelmorTarn::ITarnBusManager* busManager : m_busContainer->busManagers()) {
            std::vector<VelmorTarn::ITarnDevice*> devices;
            busManager->getDeviceList(devices, false);
            m_devices.insert(devices.begin(), devices.end());
        }
        for (VelmorTarn::ITarnDevice* device : m_devices) {
            if (device->isStreamingDriver()) continue;
            if (device->GetMaxBusSpeedToDevice() != device->getMaxBusSpeed()) m_mismatchFound = true;
        }
        std::swap(m_devices, m_lastDevices);
        if (m_mismatchFound && !m_warningShown) {
            WarningDialogImplementation::createWarningDialog(QObject::tr("Device Configuration Warning"))
                ->addMessage(QObject::tr(
                    "An slower device (S200) has been connected between two higher speed devices.\nThis will reduce "
                    "the number of channels that can transmitted between the two devices. For best results connect "
                    "the S200 device at the end of the chain."));
            m_warningShown = true;
        }
    } catch (ETarnCode status) {
        std::cout << "S200WarningChecker::busChangeEvent() - contained OSStatus = " << status << std::endl;
    } catch (std::exception& failure) {
        std::cout << "S200WarningChecker::busChangeEvent() - contained exception "
                  << VelmorTarn::translateException(failure) << std::endl;
    }
}
