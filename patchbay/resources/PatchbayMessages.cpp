#include "PatchbayMessages.h"

#include <map>

#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnResources.h"
#include "WriteFailure.h"

namespace {

const std::map<int, std::string>& Texts() {
    static const std::map<int, std::string> texts{
        {1, "Input plug"},
        {2, "Output plugs"},
        {8, "Close the open attribute dialog first."},
        {12, "The configuration could not be loaded into the devices."},
        {13, "The word clock connection could not be changed."},
        {16, "The device cannot run at this sample rate."},
        {19, "Check the device's clock settings and try again."},
        {20, "The device does not answer."},
        {21, "The configuration of the network could not be saved."},
        {22, "The device's firmware does not match this version of the software."},
        {23, "The device reports an internal error."},
        {24, "The computer cannot run at this sample rate."},
        {29, "The plugs cannot be connected: their formats differ."},
        {30, "The audio connections could not be made."},
        {31, "The MIDI connections could not be made."},
        {32, "The word clock connections could not be made."},
        {33, "The word clock state of a device is wrong"},
        {38, "The number of plugs of the device could not be changed."},
        {39, "The sample rates of the devices do not match."},
        {40, "There is not enough isochronous bandwidth on the bus for these connections."},
        {41, "The number of plugs of the computer could not be changed."},
        {46, "There is no free isochronous channel on the bus for these connections."},
        {47, "Delete this device from the configuration?"},
        {48, "Do you want to remove the selected connection?"},
        {49, "The audio connections could not be made: a device is busy."},
        {50, "The word clock connections could not be made: a device is busy."},
        {53, "The connection could not be made."},
        {55, "Offline (not on the network)"},
        {65, "The file could not be saved because it is locked or in use:"},
        {66, "Save it under another name or in another folder."},
        {69, "No more devices can be added to this network."},
        {70, "The network has more devices than the patchbay is made for. All of them are shown, but no device can be added."},
        {72, "A slower device between faster devices on the FireWire chain slows them down. Connect it at the end "
             "of the chain, then start TarnRouta again:"},
        {77, "The updated configuration could not be read back."},
        {78, "The applied configuration could not be read back from the Tarn folder."},
        {84, "A device carries audio but its word clock is not connected."},
        {85, "The file \"^0\" could not be opened: ^1"},
        {86, "it is empty."},
        {87, "it is not a TarnRouta configuration or template."},
        {88, "it cannot be read."},
        {89, "The FireWire network is not available. The document is kept as it is."},
        {90, "there is not enough memory to read it."},
        {91, "No device is the word clock master: no device's word clock output is connected. Make a device the "
             "word clock master (Device > Make Only Master) and apply again. The network was not changed."},
        {92, "The manual could not be opened: no program on this computer opens documents."},
        {93, "The file \"^0\" could not be saved: ^1 The document keeps its changes."},
        // A failed write's causes, in the words every program says them in.
        {94, platform::WriteFailureWords(platform::WriteFailure::DiskFull)},
        {95, platform::WriteFailureWords(platform::WriteFailure::ReadOnlyDisk)},
        {96, platform::WriteFailureWords(platform::WriteFailure::FolderGone)},
        {97, platform::WriteFailureWords(platform::WriteFailure::NoPermission)},
        {98, platform::WriteFailureWords(platform::WriteFailure::DiskError)},
        {99, platform::WriteFailureWords(platform::WriteFailure::Unknown)},
        {100, "The devices it slows down:"},
        {101, "These devices of the file are not on the network; their boxes are shown offline:"},
        {102, "These devices on the network are not in the file; they are added without connections:"},
        {103, "Apply could not make these connections; the window shows what the network holds:"},
        {104, "^0 has no such input."},
        {105, "^0 has no such output."},
        {106, "^0 is not on the network."},
        {107, "the network did not make it."},
        {108, "These devices on another FireWire interface are not managed; the patchbay does not show them:"},
        {109, platform::WriteFailureWords(platform::WriteFailure::NameRefused)},
        {110, "it and the file \"^2\" of the same folder would go by one short name on this computer, so the two "
              "could not be told apart. Choose another name."},
        {111, "The change removed these connections: at its new sample rate or number of channels the device does "
              "not have their plugs:"},
        {112, "Another program holds the FireWire network: the computer's audio and MIDI streams are open in it. Quit "
              "that program, then start TarnRouta again."},
        {113, "The studio's file could not be read: ^0"},
        {114, "These connections of the file cannot be kept; they are left out:"},
        // Below the items a list in an alert shows, when it cannot show them all.
        {115, "...and ^0 more not shown."},
        {116, "This document comes from a template: Apply finds its devices on the network. Until then their boxes "
              "show them as not found, and Save and Save As wait; File > Save As Template… keeps it as a "
              "template."},
        {117, "The network was disconnected for the load and now holds no connections."},
        {118, "These devices of the document are not on the network, so the enabler would load nothing; the "
              "network was not changed:"},
        {119, "The network was put back as it was before Apply."},
        {120, "The network held no connections before Apply and holds none now."},
        {121, "The network was not changed."},
        // A nickname typed longer than the device keeps: the counts are bytes of the name as the device stores it.
        {122, "The nickname \"^0\" takes ^1 bytes, and the device keeps ^2: it would be cut on the device. "
              "Shorten it, then click OK."},
        // Apply's refusal of a document that gives devices a rate they cannot run at, each named below it.
        {123, "These devices cannot run at the document's sample rate; the network was not changed:"},
        // After Apply: the devices that keep fewer bytes of a name than the document gives them, each named below
        // as its box names it, with the name it keeps (cut after its last whole character).
        {124, "These devices keep a shorter name than the document gives them:"},
        // After a load that failed, the put-back's devices left out (each below it with why), and what the network,
        // read back, holds: ^0 and ^1 count connections.
        {125, "These devices could not be put back:"},
        {126, "The network now holds ^0 of the ^1 connections it held before Apply."},
        {127, "The network now holds ^0 connections; before Apply it held ^1."},
        // Below message 89, what Apply had done when the network fell silent.
        {128, "Before the network fell silent, Apply had disconnected it to load the document: it may now hold none "
              "of the connections it held before Apply."},
        {129, "Before the network fell silent, Apply had loaded the document onto it: it may now hold none of the "
              "document's connections."},
        {130, "The network could not be read back: it may hold none of the connections it held before Apply."},
        {131, "Putting the network back failed too:"},
        // Below a failed load's alert, the devices (^0) whose streams other programs had left running that the load
        // stopped: the patchbay's enabler holds none of those connections, and puts none of them back.
        {132, "The streams other programs had left running on ^0 were stopped for the load and could not be put "
              "back: connect them again with the program that made them."},
        // Apply's refusal of a document while devices do not answer, each named below it.
        {133, "These devices do not answer, so the document could not be loaded into them; the network was not "
              "changed:"},
        // After a load that failed, what the devices said when they were read: those that still send, each holding
        // its channel and bandwidth, and those that did not answer; then the last line, where the network holds no
        // connection.
        {134, "Still sending, though the network holds none of their connections:"},
        {135, "Not answering, so what they send is not known:"},
        {136, "The network now holds none of the connections it held before Apply."},
        {137, "The network held no connections before Apply."},
        // The last line of a failed load's explanation where it cannot hold the whole account.
        {138, "The whole account is in the file applyfailure.txt in the Tarn folder of your home folder."},
        // Below message 89, what Apply had done when the network fell silent during the load or the put-back.
        {139, "Before the network fell silent, Apply had disconnected it and was loading the document onto it: it may "
              "hold the document's connections, some of them, or none."},
        {140, "Before the network fell silent, the document could not be loaded, and Apply was putting back what the "
              "network held before: it may hold some of those connections, or none."},
        // After Apply, beside message 124: the devices that keep none of the document's name for them (a test node
        // has no name register of the user's), each named below with the name the document gives it.
        {141, "These devices do not take the name the document gives them:"},
        // Below the alert of a file that could not be saved: where it was to be.
        {142, "Its folder: ^0"},
        // Below the items a list in an alert shows, when its explanation names those it cannot show; no longer than
        // message 115.
        {143, "...and ^0 more below."},
        // After a bus reset that stopped streams, the devices (^0) whose streams stopped, by why: another bus client
        // took the room their streams held before they took it again; no answer came; another failure. Below them,
        // the devices no longer connected (^0), and where the bus had no room, what the person can do.
        {144, "The bus has no room left for the streams of ^0: another bus client took it at a bus reset, and they "
              "stopped."},
        {145, "The streams of ^0 stopped: no answer came after a bus reset."},
        {146, "The streams of ^0 did not start again after a bus reset."},
        {147, "No longer connected: ^0. The panels show the network as it is now."},
        {148, "To make room, free what other programs hold on the bus, or connect fewer devices; then connect them "
              "again."},
    };
    return texts;
}

}  // namespace

const std::vector<std::string>& PatchbayMessageTexts() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> all(static_cast<std::size_t>(Texts().rbegin()->first));
        for (const auto& [number, text] : Texts()) all[static_cast<std::size_t>(number - 1)] = text;
        return all;
    }();
    return list;
}

bool RegisterPatchbayMessages() {
    return TarnRegisterStringList(PatchbayResourceIdsFor(langEnglish).STR_LanguageType, PatchbayMessageTexts());
}

const std::vector<std::string>& PatchbayManualNames() {
    static const std::vector<std::string> names{
        "TarnRouta Manual (Japanese).html",
        "TarnRouta Manual.html",
        "TarnRouta Handbuch.html",
        "TarnRouta Manuel.html",
    };
    return names;
}

bool RegisterPatchbayStrings() {
    bool stored = TarnRegisterString(PatchbayResourceIdsFor(langEnglish).STR_MANUAL, kPatchbayManualItemText);
    stored = TarnRegisterStringList(STRx_ManualNames, PatchbayManualNames()) && stored;
    return TarnRegisterStringList(STRx_ApplicationName, {kPatchbayApplicationName}) && stored;
}
