// A warning window made on the fly: it shows itself at once without blocking, takes one message and deletes
// itself, with its window, when the person clicks "Close". Several may be open at once; none of them ends the
// application when it closes. Closed, it gives the keyboard back to the window that had it, as every window of the
// menu application does (platform::GiveTheKeyboardBackAsWindowsGo).
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
class WarningsDialog;

class WarningDialogImplementation : public QObject {
    Q_OBJECT

public:
    explicit WarningDialogImplementation(const QString& caption);
    ~WarningDialogImplementation() override;
    WarningDialogImplementation(const WarningDialogImplementation&) = delete;
    WarningDialogImplementation& operator=(const WarningDialogImplementation&) = delete;

    // The same on the heap; the window owns the object from then on.
    static WarningDialogImplementation* createWarningDialog(const QString& caption);

    // Makes text the window's message, replacing the one before, and tells it to the journal. The window grows
    // from its form's size to show the whole message: wider for a line that cannot wrap (a long path), up to a
    // limit, and taller for every line it wraps to.
    void addMessage(const QString& text);
    // The same without telling the journal: for a window that exec() asks, which the journal hears of then.
    void setMessage(const QString& text);
    // Waits until the person closes the window, through the platform's answerer (a test queues the answer), and
    // returns the window's result.
    int exec();

    WarningsDialog* dialog() const { return m_dialog; }

public slots:
    // Deletes this object and its window once the click that asked for it has been handled.
    void close();

private:
    // Sizes the window and places its button for the message it holds.
    void fitMessage();

    QWidget* m_hiddenParent;
    WarningsDialog* m_dialog;
    // The form's own geometry, which a message never makes smaller.
    QSize m_formSize;
    QRect m_formMessage;
    QPoint m_formButton;
};
