// The program's document until the patchbay's document window is built: an empty window named for the file or
// "untitled". Closing it quits the program, as closing the patchbay's only window does.
#include "CRoutaDoc.h"
#include "Files.h"
#include "LApplication.h"
#include "LCaption.h"
#include "LWindow.h"

namespace {

constexpr Rect kWindowBounds = {60, 40, 260, 520};

// Closing the only window ends the program.
class PendingWindow : public LWindow {
public:
    using LWindow::LWindow;
    void AttemptClose() override {
        if (LApplication::sApplication != nullptr) LApplication::sApplication->DoQuit(0);
    }
};

}  // namespace

CRoutaDoc::CRoutaDoc(LCommander* super, FSSpec* file, bool, bool) : LSingleDoc(super) {
    // One document at a time: a new one replaces the others.
    while (LDocument::sDocumentList.GetCount() > 1) {
        for (LDocument* other : LDocument::sDocumentList) {
            if (other != this) {
                delete other;
                break;
            }
        }
    }
    SWindowInfo info;
    info.title = file != nullptr ? std::string(reinterpret_cast<const char*>(file->name + 1), file->name[0])
                                 : std::string("untitled");
    info.bounds = kWindowBounds;
    mWindow = new PendingWindow(info, this);
    SPaneInfo pane;
    pane.left = 20;
    pane.top = 20;
    pane.width = 440;
    pane.height = 16;
    pane.superView = mWindow;
    new LCaption(pane, "The patchbay's document window comes with a later version.", 0);
    mWindow->Show();
}

CRoutaDoc::~CRoutaDoc() = default;

LDocument* CRoutaDoc::FindDocument() {
    return LDocument::sDocumentList.GetCount() > 0 ? *LDocument::sDocumentList.begin() : nullptr;
}

bool CRoutaDoc::CheckAttrDialog() { return false; }

// The main window's forwarding reaches nothing here.
void CRoutaDoc::TimerJob(SInt32) {}
void CRoutaDoc::Apply(int) {}
void CRoutaDoc::Update(int, unsigned char, unsigned char) {}
void CRoutaDoc::UpdateObjects() {}
void CRoutaDoc::ApplyObjects() {}
void CRoutaDoc::SyncObjects() {}
void CRoutaDoc::NewObjects() {}
void CRoutaDoc::AutoLoadObjects() {}
