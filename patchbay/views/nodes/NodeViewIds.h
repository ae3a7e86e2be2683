// The panes every node-box layout holds, the messages and commands of node boxes, and the pictures and icons
// they show. Layouts, views and tests share these numbers.
#pragma once

#include "PPTypes.h"

namespace nodeview {

inline constexpr MessageT Code(const char (&c)[5]) {
    return static_cast<MessageT>((static_cast<UInt32>(static_cast<UInt8>(c[0])) << 24) |
                                 (static_cast<UInt32>(static_cast<UInt8>(c[1])) << 16) |
                                 (static_cast<UInt32>(static_cast<UInt8>(c[2])) << 8) |
                                 static_cast<UInt32>(static_cast<UInt8>(c[3])));
}

// Panes of a node-box layout.
inline constexpr PaneIDT kBody = 2051;
inline constexpr PaneIDT kIdentifyButton = 2052;
inline constexpr PaneIDT kMasterButton = 2053;
inline constexpr PaneIDT kInputArea = 2054;
inline constexpr PaneIDT kOutputArea = 2055;
inline constexpr PaneIDT kClockCaption = 2056;
inline constexpr PaneIDT kRateCaption = 2057;
inline constexpr PaneIDT kNameCaption = 2058;
inline constexpr PaneIDT kIcon = 2059;
inline constexpr PaneIDT kAttributeArea = 2060;
inline constexpr PaneIDT kFrame = 2061;
inline constexpr PaneIDT kThirdCaption = 2062;
inline constexpr PaneIDT kShadow = 2065;
inline constexpr PaneIDT kStatePicture = 2066;
inline constexpr PaneIDT kStateArea = 2067;
// Runs of plug buttons and group bars made at run time: input buttons, output buttons, input bars, output bars.
inline constexpr PaneIDT kFirstInputPlug = 1;
inline constexpr PaneIDT kFirstOutputPlug = 101;
inline constexpr PaneIDT kFirstInputBar = 201;
inline constexpr PaneIDT kFirstOutputBar = 301;

// The area a node sits in: the four border strips and the centre.
inline constexpr UInt8 kAreaLeft = 0;
inline constexpr UInt8 kAreaTop = 1;
inline constexpr UInt8 kAreaBottom = 2;
inline constexpr UInt8 kAreaRight = 3;
inline constexpr UInt8 kAreaCentre = 4;

// Messages from the box's own panes.
inline constexpr MessageT msg_InputArea = Code("ClnI");
inline constexpr MessageT msg_OutputArea = Code("ClnO");
inline constexpr MessageT msg_AttributeArea = Code("ClnA");
inline constexpr MessageT msg_StateArea = Code("ClEi");
inline constexpr MessageT msg_IdentifyDown = Code("IcOn");
inline constexpr MessageT msg_IdentifyUp = Code("IcOf");
inline constexpr MessageT msg_MasterButton = Code("ClMi");
inline constexpr MessageT msg_DropHilite = Code("HlDN");
inline constexpr MessageT msg_DropUnhilite = Code("UhDN");
inline constexpr MessageT msg_NodeDropped = Code("NdDr");

// Messages the box broadcasts.
inline constexpr MessageT msg_DragStarts = Code("swDA");
inline constexpr MessageT msg_DragEnded = Code("hiDA");
inline constexpr MessageT msg_RemoveNode = Code("RmvN");
inline constexpr MessageT msg_ShowInputSelector = Code("SIPs");
inline constexpr MessageT msg_ShowOutputSelector = Code("SOPs");
inline constexpr MessageT msg_NodeSelected = Code("slNd");
inline constexpr MessageT msg_TargetChanged = Code("CNch");
inline constexpr MessageT msg_NodeError = Code("DENd");
inline constexpr MessageT msg_IdentifyNode = Code("IdNd");
inline constexpr MessageT msg_ReplaceNode = Code("RplN");
inline constexpr MessageT msg_AudioAttributes = Code("AAtr");
inline constexpr MessageT msg_MIDIAttributes = Code("MAtr");
inline constexpr MessageT msg_MakeMaster = Code("Mstr");
inline constexpr MessageT msg_BecomeMaster = Code("BMst");

// Commands.
inline constexpr CommandT cmd_DeleteNode = Code("Dlnd");
inline constexpr CommandT cmd_InputPlugs = Code("InPl");
inline constexpr CommandT cmd_OutputPlugs = Code("OuPl");
inline constexpr CommandT cmd_NodeAttributes = Code("NAtt");
inline constexpr CommandT cmd_Master = Code("Mstr");

// Pictures and colour icons.
inline constexpr ResIDT kIconPictureBase = 300;  // node icon n shows picture 300 + n
inline constexpr ResIDT kPictPresent = 678;
inline constexpr ResIDT kPictAbsent = 679;
inline constexpr ResIDT kDisabledFrameOffset = 40;  // a disabled box's frame picture is 40 above the live one
inline constexpr ResIDT kGroupMemberOffset = 8;     // a group's later plug buttons: the bar's picture + 8
inline constexpr ResIDT kCicnPushed = 200;
inline constexpr ResIDT kCicnIdentify = 201;
inline constexpr ResIDT kCicnMaster = 202;
inline constexpr ResIDT kCicnSlave = 203;
inline constexpr ResIDT kCicnIdentifyOff = 204;
inline constexpr ResIDT kCicnMasterOff = 205;

// Text traits: the name's tool tip, captions on a light box, captions on a dark box.
inline constexpr ResIDT kTxtrToolTip = 132;
inline constexpr ResIDT kTxtrOnLight = 137;
inline constexpr ResIDT kTxtrOnDark = 139;

// The message list's confirmation for deleting a node.
inline constexpr short kStrDeleteNodeConfirm = 47;

}  // namespace nodeview
