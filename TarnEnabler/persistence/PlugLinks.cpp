/*
 * Gathers the indexes that link one device's plugs to their stream data.
 */
#include "PlugLinks.h"

#include "DOMHelper.h"
#include "TarnPersistenceSchema.h"

// Members are initialised in declaration order, so profile must stay declared before controlPlugs,
// which is built from it.
PlugLinks::PlugLinks(const QDomElement& application, const QDomElement& controller)
    : nodeApplication(application),
      nodeController(controller),
      profile(firstDescendant(controller, g_strTagNodeControlPlugProfile)),
      applicationPlugs(application, g_strTagNodeApplicationPlug, g_strAttID),
      controlPlugs(profile, g_strTagNodeControlPlug, g_strAttID),
      muxPlugs(controller, g_strTagMUXPlug, g_strAttID) {}
