// libTarnWrap's dynamic symbol table names exactly the library's interface: its C functions and the one data
// item, nothing of its helpers, of the enabler or of the templates it instantiates.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The 40 Wrap... functions, the 151 wrap_... forwarders and the one data item.
const std::set<std::string> kInterface = {
    "c_bPersistenceEnabled",
    "WrapCheckConfiguration", "WrapComputerBandwidthHeld", "WrapConnectClockPlugs", "WrapConnectDeviceToStreamingDriver", "WrapDelete",
    "WrapDevicesOffTheRate", "WrapDisconnectAll", "WrapDisconnectClockPlugs", "WrapDisconnectFromAll", "WrapDisconnectFromStreamingDriver",
    "WrapForceBusRecache",
    "WrapGetAvailableSampleRates", "WrapGetBusManager", "WrapGetClockMaster", "WrapGetDevice",
    "WrapGetDeviceFromBusNo", "WrapGetNotPutBack", "WrapGetNumBuses", "WrapGetNumDevices", "WrapGetOthersStopped",
    "WrapGetPutBackSending", "WrapGetSampleRate", "WrapGetStoppedStreams",
    "WrapGetShortenedNicknames",
    "WrapGetUnlistedNode", "WrapGetUnmanagedDevices",
    "WrapIsDeviceRunning", "WrapIsLoading",
    "WrapLoadConfiguration", "WrapLoadLastConfiguration", "WrapMidiPortNamesCheckTimer", "WrapMyExternal",
    "WrapNetworkTrouble", "WrapPutConfigurationBack", "WrapReadNetworkSending",
    "WrapSaveConfiguration", "WrapSetClkMaster", "WrapSetClockMaster", "WrapSetSampleRate", "WrapStudioFileFault",
    "WrapTakeDownStoppedStreams",
    "wrap_C1394Bus_AllocateBandwidth", "wrap_C1394Bus_AllocateChannel", "wrap_C1394Bus_AllocateChannelFromPtr",
    "wrap_C1394Bus_Create", "wrap_C1394Bus_Delete", "wrap_C1394Bus_GetBandwidthAvailable",
    "wrap_C1394Bus_GetBusGeneration", "wrap_C1394Bus_GetBusID", "wrap_C1394Bus_GetBusManagerNodeID",
    "wrap_C1394Bus_GetBusOID", "wrap_C1394Bus_GetChannelsAvailable", "wrap_C1394Bus_GetChannelsAvailableRegister",
    "wrap_C1394Bus_GetDeviceOIDList", "wrap_C1394Bus_GetInterfacePtr", "wrap_C1394Bus_GetLocalDevice",
    "wrap_C1394Bus_GetLocalDeviceOID", "wrap_C1394Bus_GetResourceManagerNodeID", "wrap_C1394Bus_GetTopologyMap",
    "wrap_C1394Bus_IsOnline", "wrap_C1394Bus_RecacheBusParameters", "wrap_C1394Bus_ReleaseBandwidth",
    "wrap_C1394Bus_ReleaseChannel", "wrap_C1394Bus_ResetBus", "wrap_C1394Bus_SearchDeviceByGUID",
    "wrap_C1394Bus_SearchDeviceByNodeID", "wrap_C1394Bus_close", "wrap_C1394Bus_getIOKitNotificationSubject",
    "wrap_C1394Bus_isOpen", "wrap_C1394Bus_open", "wrap_C1394Interface_AddressSpaceCallback",
    "wrap_C1394Interface_AddressSpaceGetAddress", "wrap_C1394Interface_AddressSpaceGetData",
    "wrap_C1394Interface_AddressSpaceSetData", "wrap_C1394Interface_AllocateAddressSpace",
    "wrap_C1394Interface_ClearBusConfigChangedNotify", "wrap_C1394Interface_CompareAndSwapAbsolute32",
    "wrap_C1394Interface_CompareAndSwapAbsolute64", "wrap_C1394Interface_Create", "wrap_C1394Interface_Delete",
    "wrap_C1394Interface_DisposeAddressSpace", "wrap_C1394Interface_GetBusConfigGeneration",
    "wrap_C1394Interface_GetBusOIDList", "wrap_C1394Interface_GetBusResetDoneCallBackSubject",
    "wrap_C1394Interface_GetInterfaceOID", "wrap_C1394Interface_GetLocalBusOID",
    "wrap_C1394Interface_GetLocalDeviceID", "wrap_C1394Interface_IsOnline", "wrap_C1394Interface_ReadBlockAbsolute",
    "wrap_C1394Interface_ReadQuadletAbsolute", "wrap_C1394Interface_SearchBusByBusID",
    "wrap_C1394Interface_SetBusConfigChangedNotify", "wrap_C1394Interface_WriteBlockAbsolute",
    "wrap_C1394Interface_WriteQuadletAbsolute", "wrap_C1394Interface_close", "wrap_C1394Interface_isOpen",
    "wrap_C1394Interface_open", "wrap_C1394_Create", "wrap_C1394_Delete", "wrap_ClearInterfaceConfigChangedNotify",
    "wrap_GetInterfaceConfigGeneration", "wrap_GetInterfaceOIDList", "wrap_IsTARNError",
    "wrap_SetInterfaceConfigChangedNotify", "wrap_bus_debug", "wrap_bus_destroyAllPlaceholderDevices",
    "wrap_bus_forceRecache", "wrap_bus_getAvailableSampleRates", "wrap_bus_getBusChangeSubject",
    "wrap_bus_getConnectionManagerDevice", "wrap_bus_getNickname", "wrap_bus_getSampleRate", "wrap_bus_setNickname",
    "wrap_bus_setSampleRate", "wrap_device_addDynamicPlug", "wrap_device_canCreatePlugsOnDemand",
    "wrap_device_close", "wrap_device_deleteDynamicPlug", "wrap_device_disconnect",
    "wrap_device_enumerateNameStrings", "wrap_device_getBusManager", "wrap_device_getBusSpeed",
    "wrap_device_getConnectionGeneration", "wrap_device_getGUID", "wrap_device_getHALID",
    "wrap_device_getHALProperty", "wrap_device_getHALPropertyList", "wrap_device_getMaxBusSpeed",
    "wrap_device_getMaxBusSpeedToDevice", "wrap_device_getNameString", "wrap_device_getNodeID",
    "wrap_device_getNumPlugs", "wrap_device_getPlug", "wrap_device_getPlugId", "wrap_device_getPlugIds",
    "wrap_device_getPlugTypeList", "wrap_device_getPlugTypeName", "wrap_device_getPlugforPlugID",
    "wrap_device_getPlugs", "wrap_device_getSampleRate", "wrap_device_getSampleRates",
    "wrap_device_getStateChageSubject", "wrap_device_getStreamingDriverIsochIDs", "wrap_device_getType",
    "wrap_device_identify", "wrap_device_isConnected", "wrap_device_isOnline", "wrap_device_isOpen",
    "wrap_device_isPlaceholder", "wrap_device_isStreamingDriver", "wrap_device_open",
    "wrap_device_restoreInitialSelChannels", "wrap_device_setBusSpeed", "wrap_device_setHALProperty",
    "wrap_device_setIsPlaceholder", "wrap_device_setNameString", "wrap_device_setSampleRate", "wrap_device_start",
    "wrap_device_stop", "wrap_plug_connect", "wrap_plug_disconnect", "wrap_plug_getConnections",
    "wrap_plug_getDataType", "wrap_plug_getDataTypeList", "wrap_plug_getIsochChannel", "wrap_plug_getIsochID",
    "wrap_plug_getName", "wrap_plug_getNickName", "wrap_plug_getOSChannelIdentifier", "wrap_plug_getParentDevice",
    "wrap_plug_getPlugDataTypeString", "wrap_plug_getPlugHALID", "wrap_plug_getPlugID", "wrap_plug_getPlugName",
    "wrap_plug_getPlugType", "wrap_plug_getSampleRate", "wrap_plug_getSampleRateList", "wrap_plug_getSeqID",
    "wrap_plug_getSequenceNumber", "wrap_plug_getSubSeqID", "wrap_plug_getSubsequenceNumber",
    "wrap_plug_getUniqueStreamEndpointId", "wrap_plug_isDestination", "wrap_plug_isPlaceholder",
    "wrap_plug_setDataType", "wrap_plug_setIsPlaceholder", "wrap_plug_setIsochChannel", "wrap_plug_setNickName",
    "wrap_plug_setPlugHALID", "wrap_plug_setPlugName", "wrap_plug_setSampleRate",
    "wrap_plug_setUniqueStreamEndpointId",
};

// The names of the symbols an ELF64 shared object defines in its dynamic symbol table; empty when the file is
// not one.
std::set<std::string> definedDynamicSymbols(const std::string& path) {
    // A file that can't be opened gives an empty image, which the size check below turns into an
    // empty set. Binary mode keeps the offsets in the headers equal to indexes in the image.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named image.
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    Elf64_Ehdr header{};
    if (image.size() < sizeof header) return names;
    // Structures are copied out with memcpy, here and below, because a char buffer promises
    // neither the alignment nor the type that a cast pointer would need.
    std::memcpy(&header, image.data(), sizeof header);
    // Only the 64-bit class is taken, since the Elf64 structures used below have other field
    // offsets than their 32-bit counterparts.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;

    // Reads one entry of the section header table, and answers an all-zero header when the entry
    // would run past the end of the file. Both callers cope with that: a zero type isn't
    // SHT_DYNSYM, so the loop skips it, and a string table of size zero makes every symbol name
    // fail its range check.
    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        // An Elf64_Shdr takes 64 bytes, so with the table at offset 1000, entry 3 starts at 1000 +
        // 3 * 64 = 1192.
        const std::size_t at = header.e_shoff + index * sizeof s;
        if (at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        // SHT_DYNSYM is the table the dynamic linker uses. SHT_SYMTAB would also list local
        // symbols and can be stripped, so it says nothing about what the library exports. A table
        // reaching past the end of the file is passed over.
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_offset + symbols.sh_size > image.size()) continue;
        // For a dynamic symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr strings = section(symbols.sh_link);
        // The condition asks for a whole entry, so a partial one at the end is left alone. With
        // 24-byte entries and a table of 100 bytes, entries at 0, 24, 48 and 72 are read; one at
        // 96 would end at 120 and isn't.
        for (std::size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol{};
            std::memcpy(&symbol, image.data() + at, sizeof symbol);
            // The type is the low four bits of st_info, the binding the high four: 0x12 is a
            // global (1) function (2).
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            // Undefined symbols are what the library imports from others, such as C library
            // functions, so they don't count as exports. The binding isn't looked at, which
            // matters: instantiated templates are usually weak symbols, and a leaked one has to
            // appear in the set to fail the test.
            if (symbol.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT)) continue;
            // The name has to start inside the string table and the table has to lie inside the
            // file, or the pointer below would leave the image.
            if (symbol.st_name >= strings.sh_size || strings.sh_offset + strings.sh_size > image.size()) continue;
            const char* name = image.data() + strings.sh_offset + symbol.st_name;
            // strnlen stops at the end of the string table even if the last name has no
            // terminator. A name found twice, for instance under two symbol versions, is held once
            // by the set.
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

// The path comes from the macro TARN_WRAP_LIBRARY, which the build has to define. Set equality
// works both ways: a function that is no longer exported fails the test, and so does a new export
// that isn't listed in kInterface, so the two must change together. A library that can't be read
// gives an empty set and fails as well.
TEST(LibraryExports, TheDynamicSymbolsAreExactlyTheInterface) {
    EXPECT_EQ(definedDynamicSymbols(TARN_WRAP_LIBRARY), kInterface);
}

}  // namespace
