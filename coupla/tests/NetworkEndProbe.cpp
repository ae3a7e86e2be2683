// The menu application's Devices menu on the shared studio (TARN_SIM_SOCKET), offscreen: the service, the bus
// container and the Devices menu as the application makes them, the run loop inside Qt's. Each time the menu's
// entries change it prints them on one line ("|" between entries, "-" for a separator) on the standard output it
// was started with (the service sends the standard streams to /dev/null), and it ends once the menu says
// "<No Devices>". With the argument "--join-first" it joins the menu's first device to the computer before it
// prints, as a person does, and once the menu says "<No Devices>" it waits for its standard input to end before it
// ends, so that a test can read the hand-off file while the application still runs.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "ItCMS.h"
#include "TarnRunLoopQtBridge.h"

namespace {

const int g_out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);

std::string entriesOf(const QMenu& menu) {
    std::string line;
    for (const QAction* action : menu.actions()) {
        if (!line.empty()) line += "|";
        line += action->isSeparator() ? "-" : action->text().toStdString();
    }
    return line;
}

// Prints the menu once its changes have settled (the next turn of the loop), when it reads otherwise than last.
class MenuPrinter : public QObject {
public:
    MenuPrinter(QMenu& menu, bool waitAtTheEnd) : m_menu(menu), m_waitAtTheEnd(waitAtTheEnd) {
        menu.installEventFilter(this);
    }
    void print() {
        const std::string line = entriesOf(m_menu);
        if (line == m_printed) return;
        m_printed = line;
        const std::string text = line + "\n";
        if (write(g_out, text.data(), text.size()) < 0) QApplication::exit(1);
        if (line.rfind("<No Devices>", 0) != 0) return;
        if (m_waitAtTheEnd) {
            char byte = 0;
            while (read(STDIN_FILENO, &byte, 1) > 0) {
            }
        }
        QApplication::exit(0);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::ActionAdded || type == QEvent::ActionRemoved || type == QEvent::ActionChanged)
            QTimer::singleShot(0, this, [this] { print(); });
        return false;
    }

private:
    QMenu& m_menu;
    const bool m_waitAtTheEnd;
    std::string m_printed;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TarnCFRunLoopServiceFromQt();
    VelmorTarn::ItCMS* cms = VelmorTarn::createtCMS();
    int status = 0;
    {
        CTarnBusContainer container(cms);
        QMenuBar bar;
        ConnectionMenu menu;
        menu.setMenuBar(&bar, nullptr);
        menu.setCTarnBusContainer(&container, cms);
        const bool joinFirst = argc > 1 && std::string(argv[1]) == "--join-first";
        if (joinFirst && !menu.items().empty()) {
            ConnectionMenuDeviceListItem& first = *menu.items().begin()->second;
            emit first.deviceMenu()->aboutToShow();
            first.connectEntry()->trigger();
        }
        MenuPrinter printer(*menu.devicesMenu(), joinFirst);
        printer.print();
        status = QApplication::exec();
    }
    VelmorTarn::releaseCMS();
    return status;
}
