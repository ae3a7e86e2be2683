#include "AlertPanelChoice.h"

#include "LocalizedText.h"
#include "NSPanel.h"
#include "TarnCMExceptions.h"

const char* const kAlertPanelWindowTitle = "Tarn Connection Manager";

namespace {

constexpr int kAnyCode = -1;

struct AlertRow {
    int kind;
    int code;  // kAnyCode: every code not listed before it for the kind
    const char* titleKey;
    TitleArguments arguments;
    bool yesNo;  // "String.Yes" and "String.No", else "String.OK" alone
    bool detailed = false;  // the message is the detail the core gives (a notice's text, why a load failed)
};

// The first row matching both kind and code decides; rows of one kind list their codes before the kind's
// catch-all.
constexpr AlertRow kAlertRows[] = {
    {kAlertConnectionFailed, kAnyCode, "String.Connection.Failed", TitleArguments::PresetName, true, true},
    {kAlertRateChangeFailed, 1005, "String.Bandwidth.Failed", TitleArguments::None, false, true},
    {kAlertRateChangeFailed, 1024, "String.without.Device.Failed", TitleArguments::None, false},
    {kAlertRateChangeFailed, 1025, "String.with.Other.App.Failed", TitleArguments::None, false},
    {kAlertRateChangeFailed, kAnyCode, "String.after.Chang.SR.Failed", TitleArguments::None, false, true},
    {kAlertRateRefused, kRefusedNoPresetAtRate, "String.Rate.No.Preset.Failed", TitleArguments::None, false},
    {kAlertRateRefused, kRefusedPresetUnreadable, "String.Rate.Preset.Unreadable.Failed", TitleArguments::PresetName,
     false},
    {kAlertNotConnected, kAnyCode, "String.without.Device.Failed", TitleArguments::None, false},
    {kAlertRateRestoreFailed, kAnyCode, "String.SR.Restore.Failed", TitleArguments::None, false},
    {kAlertApplicationEnds, 1027, "String.App.Coupla.Failed", TitleArguments::None, false},
    {kAlertApplicationEnds, 1028, "String.App.Routa.Failed", TitleArguments::None, false},
    {kAlertApplicationEnds, 1029, "String.App.CM.Failed", TitleArguments::Routa, false},
    {kAlertApplicationEnds, 1030, "String.App.CM.Failed", TitleArguments::Coupla, false},
    {kAlertApplicationEnds, 1, "String.Unknown", TitleArguments::None, false},
    // The computer's stream device failed: the message is what failed, as the core has it.
    {kAlertApplicationEnds, kStreamDeviceFailed, "String.AppEnd", TitleArguments::None, false, true},
    // The network went, or fell silent during a load: the message is what the core says of it.
    {kAlertApplicationEnds, kNetworkGone, "String.AppEnd", TitleArguments::None, false, true},
    {kAlertUserStartFailed, kStreamDeviceFailed, "String.Unknown", TitleArguments::None, false, true},
    {kAlertApplicationEnds, kAnyCode, "String.AppEnd", TitleArguments::None, false},
    {kAlertNotice, kNoticePresetLeavesDevicesOut, "String.Preset.Partial", TitleArguments::None, false, true},
    {kAlertNotice, kNoticeNoPresetFits, "String.No.Preset", TitleArguments::None, false, true},
    {kAlertNotice, kNoticeStreamsStopped, "String.Streams.Stopped", TitleArguments::None, false, true},
};

// A kind without rows of its own.
constexpr AlertRow kOtherKind = {0, kAnyCode, "String.Unknown", TitleArguments::None, false};

// Codes whose cause the panel names, whatever the kind: the title says what failed, the message why.
struct CauseRow {
    int code;
    const char* messageKey;
};
constexpr CauseRow kCauses[] = {
    {kNetworkHeldElsewhere, "String.Network.Held"},
    {kNetworkGone, "String.Network.Gone"},
    {kNoticeNoPresetFits, "String.No.Preset.Hint"},
    // Nothing is connected, so there is no rate to change: how the studio gets connected.
    {kNotConnected, "String.Rate.Needs.Connection"},
};

}  // namespace

AlertPanelChoice chooseAlertPanel(int kind, int code) {
    const AlertRow* chosen = &kOtherKind;
    for (const AlertRow& row : kAlertRows) {
        if (row.kind == kind && (row.code == code || row.code == kAnyCode)) {
            chosen = &row;
            break;
        }
    }
    AlertPanelChoice choice{chosen->titleKey, chosen->arguments, {}, {}, chosen->detailed};
    if (chosen->yesNo) choice.buttonKeys = {"String.Yes", "String.No"};
    else choice.buttonKeys = {"String.OK"};
    for (const CauseRow& cause : kCauses) {
        if (cause.code == code) choice.messageKey = cause.messageKey;
    }
    return choice;
}

std::string alertPanelTitle(const AlertPanelChoice& choice, const std::string& presetName) {
    const std::string format = localizedString(choice.titleKey);
    switch (choice.arguments) {
    case TitleArguments::PresetName: return formatText(format, {presetName});
    case TitleArguments::Routa: return formatText(format, {"Routa", "Routa"});
    case TitleArguments::Coupla: return formatText(format, {"Coupla", "Coupla"});
    case TitleArguments::None: break;
    }
    return format;
}

NSPanel* createAlertPanel(int kind, int code, const std::string& presetName, const std::string& detail) {
    const AlertPanelChoice choice = chooseAlertPanel(kind, code);
    const std::string first = localizedString(choice.buttonKeys[0]);
    const std::string second = choice.buttonKeys.size() > 1 ? localizedString(choice.buttonKeys[1]) : std::string();
    std::string message = choice.messageKey.empty() ? std::string() : localizedString(choice.messageKey);
    if (choice.detailed && (!detail.empty() || choice.messageKey.empty())) message = detail;
    NSPanel* panel = NSGetAlertPanel(alertPanelTitle(choice, presetName), message, first, second, "");
    panel->setFloatingPanel(true);
    panel->setTitle(kAlertPanelWindowTitle);
    panel->center();
    return panel;
}
