// What the document's recording stand-ins leave as a plain PowerPlant document: every operation of the
// patchbay's document beyond construction, the window's forwarding and the attribute-dialog answer. A stand-in
// links this beside its own definitions.
#include "CRoutaDoc.h"

// Commands, their status, quitting, the modified flag and the question about saving changes go to
// the base class, so a test sees plain document behaviour there.
bool CRoutaDoc::ObeyCommand(CommandT command, void* param) { return LSingleDoc::ObeyCommand(command, param); }
void CRoutaDoc::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    LSingleDoc::FindCommandStatus(command, enabled, usesMark, mark, name);
}
bool CRoutaDoc::AttemptQuitSelf(SInt32 saveOption) { return LSingleDoc::AttemptQuitSelf(saveOption); }
bool CRoutaDoc::IsModified() { return LSingleDoc::IsModified(); }
void CRoutaDoc::SetModified(bool modified) { LSingleDoc::SetModified(modified); }
// Answers as if nothing was chosen and leaves the file specification untouched.
bool CRoutaDoc::AskSaveAs(FSSpec&, bool) { return false; }
OSType CRoutaDoc::GetFileType() const { return FOUR_CHAR_CODE("TEXT"); }
SInt16 CRoutaDoc::AskSaveChanges(bool quitting) { return LSingleDoc::AskSaveChanges(quitting); }
// Saving and opening touch no file; the variants with a result answer false, so a caller takes the
// not-done path.
void CRoutaDoc::DoSave() {}
void CRoutaDoc::DoAESave(FSSpec&, FSRef&, UInt32) {}
void CRoutaDoc::DoAESaveTmpl(FSSpec&, FSRef&, UInt32) {}
bool CRoutaDoc::DoSave(MyFFile2*, UInt32) { return false; }
bool CRoutaDoc::DoSave(MyFFile*, UInt32) { return false; }
bool CRoutaDoc::DoApplySave(MyFFile*, UInt32, UInt8) { return false; }
bool CRoutaDoc::OpenFile(FSSpec&, bool) { return false; }
void CRoutaDoc::OpenUpdateFile(FSSpec&, bool, UInt32) {}
void CRoutaDoc::OpenApplyFile(FSSpec&, bool) {}
bool CRoutaDoc::TmplFileSaveCmd() { return false; }
SInt32 CRoutaDoc::QueryInterface(char*, void**) { return 0; }
// No reference count is kept, so AddRef and Release have no influence on how long the document
// lives.
SInt32 CRoutaDoc::AddRef() { return 0; }
SInt32 CRoutaDoc::Release() { return 0; }
// Hands out the address of a member: the document keeps ownership, and the pointer is good only
// while the document lives.
SInt32 CRoutaDoc::GetTarnAppMgrPtr(CTarnAppMgr** out) {
    *out = &m_manager;
    return 0;
}
SInt32 CRoutaDoc::GetWindowPos(CPoint* out) {
    *out = m_windowPos;
    return 0;
}
// Position and size are merely remembered. No window is moved or resized, and the getters give
// back what was last set.
SInt32 CRoutaDoc::SetWindowPos(CPoint pos) {
    m_windowPos = pos;
    return 0;
}
SInt32 CRoutaDoc::GetWindowSize(CSize* out) {
    *out = m_windowSize;
    return 0;
}
SInt32 CRoutaDoc::SetWindowSize(CSize size) {
    m_windowSize = size;
    return 0;
}
