// The VTR08's studio (the KSV "Booth", an RJ6 and a VTR08 at S200) in the patchbay's main window: the menu
// application joins the VTR08 and the Booth to the computer at 48 kHz and saves its configuration, which the patchbay
// opens and applies (RunTheJoinedDevices), so that the network runs its links; then what a case does to the document
// or the bus before it applies again, and what the patchbay told the person.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BidiIsolation.h"
#include "CouplaStudios.h"
#include "ExchangeMessages.h"
#include "FileText.h"
#include "MenuApplicationJoinedFirst.h"

namespace document_test {

class VTR08StudioApply : public MenuApplicationJoinedFirst {
protected:
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(kVTR08Studio), 48000, {kVTR08, kBooth});
    }

    // The KSV's audio links taken out of the document: a load would stop its streams.
    void WithoutTheBoothsAudio() {
        CTarnAppMgr& manager = document->GetManager();
        ASSERT_EQ(manager.AudioDisconnectAll2(manager.SearchAudioNode(kBooth)), 0);
    }
    // Applies the document with the fault injected once Apply has disconnected everything (the bus measured again
    // before the load); what the patchbay told the person.
    std::vector<std::string> AppliedWith(const std::function<void()>& fault) {
        bool injected = false;
        application.measureBandwidth = [&] {
            if (!injected && connections().empty()) {
                fault();
                injected = true;
            }
            return net().irm().bandwidthAvailable();
        };
        platform::answerer::reset();
        document->Apply(1000);
        EXPECT_TRUE(injected) << "Apply did not disconnect anything";
        application.measureBandwidth = [this] { return net().irm().bandwidthAvailable(); };
        return Alerts();
    }
    // The explanation below each alert's message, as a person reads it (the isolation of names shows nothing).
    static std::vector<std::string> Explanations() {
        std::vector<std::string> texts;
        for (const platform::Question& q : platform::answerer::asked()) {
            if (q.kind == platform::QuestionKind::Alert) texts.push_back(platform::WithoutIsolation(q.detail));
        }
        return texts;
    }
    // What the n-th alert told below its message: its explanation, and, where the explanation names the file that
    // keeps the whole account of a failed load, that file's text, its lines as an alert's.
    std::string Told(std::size_t n) const {
        std::string told = Explanations().at(n);
        if (told.find(Message(exchange_messages::kWholeAccountInFile)) == std::string::npos) return told;
        std::string whole = fileText(home() + "/Tarn/applyfailure.txt");
        std::replace(whole.begin(), whole.end(), '\n', '\r');
        return told + "\r" + whole;
    }
    // The one alert, its first line and its last.
    static void ExpectAlert(const std::vector<std::string>& alerts, int first, int last) {
        ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
        EXPECT_EQ(alerts[0].rfind(Message(first) + "\r", 0), 0u) << alerts[0];
        const std::string ending = "\r" + Message(last);
        EXPECT_TRUE(alerts[0].size() > ending.size() &&
                    alerts[0].compare(alerts[0].size() - ending.size(), ending.size(), ending) == 0)
            << alerts[0];
    }
};

}  // namespace document_test
