// Process Manager stand-in: this process, the front-process test and application launches. A launch in a test
// (the answerer answers from its queue) is recorded and starts nothing; in a person's run (the answerer asks a
// person) the application is started: an ".app" folder by the program in its Contents/MacOS folder named like
// the bundle, any other file as the program itself.
#pragma once

#include <string>
#include <vector>

#include "Files.h"

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

using LaunchFlags = UInt16;
enum : LaunchFlags { launchContinue = 0x4000, launchNoFileFlags = 0x0800, launchDontSwitch = 0x0200 };
enum : UInt16 { extendedBlock = 0x4C43 };  // 'LC'
enum : UInt32 { extendedBlockLen = 32 };

struct LaunchParamBlockRec {
    UInt32 reserved1;
    UInt16 reserved2;
    UInt16 launchBlockID;  // extendedBlock
    UInt32 launchEPBLength;  // extendedBlockLen
    UInt16 launchFileFlags;
    LaunchFlags launchControlFlags;
    FSSpecPtr launchAppSpec;
    ProcessSerialNumber launchProcessSN;  // out
    UInt32 launchPreferredSize;
    UInt32 launchMinimumSize;
    UInt32 launchAvailableSize;
    void* launchAppParameters;
};
using LaunchPBPtr = LaunchParamBlockRec*;

OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// The current process while it is the front one (the windowing layer reports activation), else the system's.
OSErr GetFrontProcess(ProcessSerialNumber* psn);
OSErr SameProcess(const ProcessSerialNumber* psn1, const ProcessSerialNumber* psn2, Boolean* result);
// fnfErr when the application's FSSpec record names nothing; paramErr for a block without one.
OSErr LaunchApplication(LaunchPBPtr launchParams);

// Stand-in extensions: the windowing layer says when the program is in front; tests read the launches.
void TarnSetFrontProcessIsCurrent(bool front);
struct TarnLaunch {
    std::string path;  // the application's path on this host
    LaunchFlags flags;
};
std::vector<TarnLaunch> TarnLaunchedApplications();
void TarnForgetLaunchedApplications();
// Starts the program detached (directly, never through a shell), with its standard error where this program's
// went when it started: the enabler's service may have sent this program's own to /dev/null meanwhile, and what
// the launched program says must still reach the person. Where that stream cannot be named again (a socket), the
// program keeps this one's. False when it cannot be started.
bool TarnStartDetached(const std::string& program);
