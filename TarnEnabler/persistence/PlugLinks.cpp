#include "PlugLinks.h"

#include "TarnPersistenceSchema.h"

PlugLinks::PlugLinks(const QDomElement& application, const QDomElement& controller)
    : nodeApplication(application),
      nodeController(controller),
      profile(controller.isNull() ? QDomElement()
                                  : controller.elementsByTagName(g_strTagNodeControlPlugProfile).item(0).toElement()),
      applicationPlugs(application, g_strTagNodeApplicationPlug, g_strAttID),
      controlPlugs(profile, g_strTagNodeControlPlug, g_strAttID),
      muxPlugs(controller, g_strTagMUXPlug, g_strAttID) {}
