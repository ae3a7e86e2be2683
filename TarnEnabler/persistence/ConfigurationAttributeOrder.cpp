/*
 * Maps an element name to the fixed sequence of its attribute names, through a table built in the
 * first call and shared by later ones. The keys and entries come from the schema's global names,
 * so a call made during static initialization could copy names not yet constructed. Changing the
 * order inside a list changes the order reported for that element.
 */
#include "ConfigurationAttributeOrder.h"

#include <map>

#include "TarnPersistenceSchema.h"

const QStringList* configurationAttributeOrder(const QString& elementName) {
    // Built on first use: the names are themselves globals of another translation unit.
    static const std::map<QString, QStringList> order = {
        {g_strTagConfiguration,
         {g_strAttRootNamespace, g_strAttRootSchemaNamespace, g_strAttRootSchemaLocation, g_strAttSchemaVersion}},
        {g_strTagNetwork, {g_strAttBusConfigGeneration}},
        {g_strTagBus, {g_strAttBusID, g_strAttVirtualBusID, g_strAttDeviceGeneration, g_strAttBusName}},
        {g_strTagDevice,
         {g_strAttDevVendor, g_strAttDevModel, g_strAttDevNickname, g_strAttDevGuid, g_strAttDevVendorID,
          g_strAttDevModelID}},
        {g_strTagPort, {g_strAttPortID, g_strAttPortConnectorType}},
        {g_strTagTarnPCDevice, {g_strAttAssociatedPCTransporter}},
        {g_strTagTarnTransporterDevice, {g_strAttAssociatedDeviceTransporter}},
        {g_strTagPlug,
         {g_strAttPlugUniqueStreamEndpointID, g_strAttPlugName, g_strAttPlugType, g_strAttPlugDirection}},
        {g_strTagPCPlug, {g_strAttDriverPlugID}},
        {g_strTagTransporterPlug, {g_strAttNodeAppPlugID}},
        {g_strTagMetadata, {g_strAttDataTypeID, g_strAttCreatorID, g_strAttClassID}},
        {g_strTagTransporter, {g_strAttHALID}},
        {g_strTagNodeApplicationPlug, {g_strAttID, g_strAttImplements}},
        {g_strTagNodeControlPlugProfile, {g_strAttProfileSampleRate}},
        {g_strTagNodeControlPlug,
         {g_strAttID, g_strAttMUXPlugID, g_strAttSequenceID, g_strAttSubsequenceID, g_strAttDataType,
          g_strAttDataTypeCapabilities}},
        {g_strTagMUXPlug, {g_strAttID, g_strAttIsochID}},
        {g_strTagPatch, {g_strAttSrcEndPointLocator, g_strAttDestEndPointLocator}},
    };
    const auto found = order.find(elementName);
    // The pointer leads into the static table, which is const once built: it stays valid between
    // calls and the caller must not delete it. An element name without an entry gives null, so
    // test the result before use.
    return found != order.end() ? &found->second : nullptr;
}
