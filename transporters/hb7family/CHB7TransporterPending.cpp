// CHB7Transporter: the operations that need the stream start and stop and the output parameters. Until those are
// built here, what needs them is not supported.
#include "CHB7Transporter.h"
#include "HB7Status.h"

using namespace hb7;

OSStatus CHB7Transporter::IsRunning(bool input, bool* running, bool cached) {
    if (!cached) return kNotSupported;
    *running = input ? m_inputRunning : m_outputRunning;
    return noErr;
}

OSStatus CHB7Transporter::GetOutputBandwidth(UInt32, UInt32*, bool) { return kNotSupported; }
