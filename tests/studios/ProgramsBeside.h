// The programs the round trip runs beside the ones it runs in turn, each as a program of its own on the studio's
// scenario file: the demo (its saved configuration, or its refusal of the studio's patch, judged as the demo's own
// test judges it) and the connection manager's preset tool (the manager's preset of the studio at a rate, or why it
// made none, where the studio owes that). A fault of either fails the running test.
#pragma once

#include <optional>
#include <string>

#include "GeneratedStudio.h"
#include "MacTypes.h"
#include "StudioProcesses.h"

namespace tarn_test::studios {

class ProgramsBeside {
public:
    // The files of both programs go into `home`, each in a folder of its own.
    ProgramsBeside(const GeneratedStudio& studio, std::string scenario, std::string home);

    // The demo started on the studio as a person runs it, with a HOME of its own; it runs beside the other
    // programs, on a network of its own.
    studiotest::Process startDemo() const;
    // Its saved configuration once it ended, or nothing where it saved none: then the demo refused the studio's
    // patch, exit 2 with the refusal the studio owes it, judged as the demo's own test judges it (DemoRefusal.h), and
    // `notSaved` says so in the demo's words; any other end without a file fails.
    std::optional<std::string> demoSavedConfiguration(studiotest::Process& demo, std::string& notSaved) const;

    // The manager's preset for the studio at the rate ("Studio <rate>.tnx"), as its build tool makes one of a studio
    // (`--of-studio`: the studio patched as the demo patches it, saved at each of the manager's rates in turn, at a
    // rate some devices do not follow the studio without them). Nothing where the tool makes none for a cause the
    // studio owes (whyNoPreset), which `notMade` says in the tool's words; any other failure is the tool's own.
    std::optional<std::string> managerPresetAt(UInt32 rate, std::string& notMade) const;

private:
    // Why the tool made no preset at the rate, in its words, where the studio owes it: the tool refused the studio's
    // patch as the demo refuses it (judged as the demo's refusal, DemoRefusal.h, on the studio it patched: the
    // studio's own file at the patch's rate, or at a rate some devices cannot run at, its second run's, the studio
    // without them at that rate; a refusal the studio does not owe fails), fewer than two devices a plug-in drives
    // run at the rate, or the bus has no room for the streams at the rate. Nothing where it gives no such cause.
    std::optional<std::string> whyNoPreset(UInt32 rate, const std::string& said) const;
    std::string path(const std::string& name) const;

    const GeneratedStudio& m_studio;
    std::string m_scenario;
    std::string m_home;
};

}  // namespace tarn_test::studios
