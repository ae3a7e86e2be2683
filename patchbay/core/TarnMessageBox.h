// The patchbay's message boxes: a standard alert with the message and an empty explanation, the icon chosen
// by the style's MFC icon bits (0x10 stop, 0x30 caution, anything else note). Message n is string n of the
// message list. The application, the document and its manager all report through these.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "CarbonTypes.h"
#include "Alerts.h"

// What an alert holds: 255 characters, as many as a Pascal string of the framework's Mac Roman.
inline constexpr std::size_t kTarnAlertCharacters = 255;

// The alert for the icon bits of an MFC style.
AlertType TarnAlertTypeForStyle(UInt16 style);

// Shows text with an OK button; the second and fourth arguments are not used.
void AfxMessageBoxCore2(ConstStr255Param text, short unused, UInt16 style, long help);
// Message index of the list.
void AfxMessageBox(short index, UInt16 style, long help);
void AfxMessageBox(ConstStr255Param text, UInt16 style, long help);
// Message index with OK and Cancel; the item hit (1 OK, 2 Cancel).
short AfxMessageBoxConfirm(short index, UInt16 style, long help);

// Message index of the list as text (UTF-8, as the texts put together from it are; empty when the list has none).
std::string TarnMessageText(short index);
// A text put together from messages and names (UTF-8), shown with every character it has (a text that is not UTF-8
// as the framework's Mac Roman); a text longer than an alert holds ends with its last whole word that fits and an
// ellipsis. Texts that list things fit whole items instead (TarnAlertLists.h).
void TarnMessageBox(const std::string& text, UInt16 style);
// The same with an explanation below the message, in the alert's smaller text, fitted as the message is: what holds
// apart from it, which the message's own room does not leave out. An empty explanation shows none.
void TarnMessageBox(const std::string& text, const std::string& explanation, UInt16 style);
// A Mac Roman text as an alert or message box holds it: whole where it fits, else its last whole word that fits and
// an ellipsis.
std::string TarnAlertFitted(const std::string& macRoman);
// The characters of a text as an alert holds them: one byte each.
std::size_t TarnAlertLength(const std::string& text);
// What goes before every alert and question of the patchbay, so that nothing stays drawn over or behind it while the
// person reads it: the window showing work in hand (the main window's "Working" window) is taken down, as the work
// has stopped; the splash, fading in front of the first document, goes. Each owner sets its own while its window
// shows and clears it when it goes; a clear touches only the clearing owner's, so that one window's end of work does
// not take away another's.
void TarnSetBeforeAlert(const void* owner, std::function<void()> beforeAlert);
void TarnClearBeforeAlert(const void* owner);
// Runs it. Two things run it, and every alert and question of the patchbay passes through one of them: the
// standard alert of this file's boxes (the asks before an edit among them), and the alert dialogs' handler
// (StTarnAlertDialog, TarnAlertDialog.h).
void TarnBeforeAlert();
// A name shortened in its middle ("Studio rrr…rrr.tnc") to at most that many characters, so that the alert that
// names it keeps the rest of its text; a name that fits as it is.
std::string TarnShortenedName(const std::string& name, std::size_t characters);
// A name shortened so that an alert holds it beside `rest` characters of other text.
std::string TarnNameBeside(const std::string& name, std::size_t rest);
