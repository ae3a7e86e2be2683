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

    // Tells the delegate, then quits Qt's event loop (when there is one). Counted for tests.
    void terminate(void* sender);
    // Raises the application's visible windows and makes it active.
    void activateIgnoringOtherApps(bool ignoringOthers);
    // Hides the application's top-level windows until it is activated again.
    void hide(void* sender);

    bool isActive() const { return m_active; }
    bool isHidden() const { return m_hidden; }
    int terminateCount() const { return m_terminations; }
    // Tests: forgets the delegate and the counts.
    void reset();

private:
    NSApplicationDelegate* m_delegate = nullptr;
    bool m_active = false;
    bool m_hidden = false;
    int m_terminations = 0;
};

// The shared application, as AppKit's global names it.
#define NSApp (NSApplication::sharedApplication())
