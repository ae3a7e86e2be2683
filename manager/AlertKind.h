// The kinds of alert the core raises (its alert kind): each selects the panel's texts and what acknowledging it
// does. The core keeps the kind as an int beside its code; 0 is none pending.
#pragma once

enum AlertKind : int {
    kAlertNone = 0,
    kAlertUserStartFailed = 1,   // a start the user asked for failed
    kAlertApplicationEnds = 2,   // acknowledging ends the application
    kAlertConnectionFailed = 4,  // loading failed; Yes tries again
    kAlertRateChangeFailed = 6,
    kAlertNotConnected = 8,
    kAlertRateRestoreFailed = 9,
    kAlertNotice = 10,  // something the person is told; acknowledging it changes nothing
    kAlertRateRefused = 11,  // a rate change refused before anything changed; acknowledging it changes nothing
};

// The codes of notices: what the person is told.
enum NoticeCode : int {
    kNoticePresetLeavesDevicesOut = 1031,  // the preset restored does not hold every device present
    kNoticeNoPresetFits = 1032,            // no preset fits the devices present: nothing was connected
    kNoticeStreamsStopped = 1037,          // a bus change stopped streams, whose devices were disconnected
};

// The codes of a rate change refused before anything changed (kAlertRateRefused).
enum RefusalCode : int {
    kRefusedNoPresetAtRate = 1034,  // no preset at the rate asked for joins a device that runs at it to the computer
    kRefusedPresetUnreadable = 1035,  // the preset at the rate asked for cannot be read by the enabler
};
