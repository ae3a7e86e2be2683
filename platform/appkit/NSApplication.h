// The application object: its delegate, activation, hiding and termination. It does not own the event loop (Qt's
// does); terminate ends that loop after the delegate has had its say.
#pragma once

class NSApplicationDelegate {
public:
    virtual ~NSApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationWillTerminate() {}
};

class NSApplication {
public:
    static NSApplication* sharedApplication();

    NSApplicationDelegate* delegate() const { return m_delegate; }
    // The delegate is borrowed.
    void setDelegate(NSApplicationDelegate* delegate) { m_delegate = delegate; }

    // Tells the delegate, then ends Qt's event loop, when one runs, with the exit status (0 unless a program set
    // another). Counted for tests.
    void terminate(void* sender);
    // Stand-in extension: the status a later terminate ends the program with, so that a program that ends because
    // it cannot work tells whoever started it (AppKit's terminate always ends a program with 0).
    void setExitStatus(int status) { m_exitStatus = status; }
    int exitStatus() const { return m_exitStatus; }
    // Raises the application's visible windows and makes it active.
    void activateIgnoringOtherApps(bool ignoringOthers);
    // Hides the application's top-level windows until it is activated again.
    void hide(void* sender);

    bool isActive() const { return m_active; }
    bool isHidden() const { return m_hidden; }
    int terminateCount() const { return m_terminations; }
    // Tests: forgets the delegate, the counts and the exit status.
    void reset();

private:
    NSApplicationDelegate* m_delegate = nullptr;
    bool m_active = false;
    bool m_hidden = false;
    int m_terminations = 0;
    int m_exitStatus = 0;
};

// The shared application, as AppKit's global names it.
#define NSApp (NSApplication::sharedApplication())
