/*
 * Joins the parts through two function pointers: the application makes its documents through one,
 * and the document class gets its window through the other, so JoinRoutaParts belongs before the
 * first document is made.
 */
#include "RoutaProgramParts.h"

#include "CRoutaApp.h"
#include "CRoutaDoc.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"

LWindow* MakeRoutaMainWindow() {
    // The window's layout names the classes the GUI services register.
    CRoutaGUI::Initialize();
    return CRoutaMainWind::Instance();
}

LSingleDoc* MakeRoutaDocument(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork) {
    return new CRoutaDoc(super, file, openAsTemplate, resetNetwork);
}

void UseRoutaMainWindow() { CRoutaDoc::SetWindowMaker(&MakeRoutaMainWindow); }

void JoinRoutaParts(CRoutaApp& application) {
    UseRoutaMainWindow();
    application.SetDocumentMaker(&MakeRoutaDocument);
}
