// After a load that took, the computer's MIDI ports take their new names in CoreMIDI: the driver publishes them with
// some delay, so the wrapper's port-name check runs three times, on one-shot timers of the current event loop.
#pragma once

class CRoutaDoc;

// Installs the three checks for the document; the timers of checks that have fired since the last install go.
void InstallPortNameChecks(CRoutaDoc* document);
// Removes every check's timer, fired or not: the document they were installed for is going.
void RemovePortNameChecks();
