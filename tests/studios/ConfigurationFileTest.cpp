// The judge's own reader of configuration files reads a file written here by hand as the format says a reader finds
// things: a device's stream data through the transporter its element names (an absent identifier matching only an
// absent one), values with white space, a clock's connection making a master, a connection written the wrong way round
// or naming a plug the file lacks linking nothing, and the first bus's devices apart from the second's, whose plugs
// the connections still reach.
#include <gtest/gtest.h>

#include <string>

#include "ConfigurationFile.h"

namespace tarn_test::studios {
namespace {

// The computer and a KSV on the first bus, a QD4 on the second; the KSV's first output goes to the computer, the
// computer's clock to the KSV, the QD4's MIDI to the KSV. Elements of other names lie about, and the stream data
// sits under "HALs" after the network.
const char* const kFile = R"(<?xml version="1.0" encoding="utf-8"?><TarnConfiguration schemaVersion="1">
 <IEEE1394Network busConfigGeneration="">
  <IEEE1394Bus busName="Desk">
   <MetadataContainer/>
   <IEEE1394Device vendor="Velmor" model="Streaming Driver" nickName="" GUID="a270000000001" vendorID="4294967295"
                   modelID="4294967295">
    <PHY><Port id="" connectorType=""/></PHY>
    <TarnDevice><MetadataContainer/>
     <TarnPC associatedPCTransporter="{pc}">
      <TarnDevicePlug uniqueStreamEndpointID="pc-in" plugName="From KSV" plugType="audio" direction="in">
       <TarnPCPlug driverPlugID="{pc-in}"/></TarnDevicePlug>
      <TarnDevicePlug uniqueStreamEndpointID="pc-clock" plugName="Clock Out1" plugType="clock" direction="out">
       <TarnPCPlug driverPlugID="{pc-clock}"/></TarnDevicePlug>
      <TarnDevicePlug uniqueStreamEndpointID="pc-midi" plugName="Cue" plugType="midi" direction="out">
       <TarnPCPlug driverPlugID="{pc-midi}"/></TarnDevicePlug>
     </TarnPC>
    </TarnDevice>
   </IEEE1394Device>
   <IEEE1394Device vendor="Velmor" model="KSV Device" nickName="Stage" GUID="4C7E15F000000001" vendorID=" 5013013 "
                   modelID="15728647">
    <TarnDevice><MetadataContainer/><Unknown/>
     <TarnTransporter>
      <TarnDevicePlug uniqueStreamEndpointID="ksv-out" plugName="Audio Out1" plugType="audio" direction="out">
       <TarnTransporterPlug nodeAppPlugID="{ksv-out}"/></TarnDevicePlug>
      <TarnDevicePlug uniqueStreamEndpointID="ksv-clock" plugName="Clock In1" plugType="clock" direction="in">
       <TarnTransporterPlug nodeAppPlugID="{ksv-clock}"/></TarnDevicePlug>
      <TarnDevicePlug uniqueStreamEndpointID="ksv-midi" plugName="KSV Device:1" plugType="midi" direction="IN">
       <TarnTransporterPlug nodeAppPlugID="{ksv-midi}"/></TarnDevicePlug>
      <TarnDevicePlug uniqueStreamEndpointID="ksv-in" plugName="Audio In1" plugType="audio" direction="in">
       <TarnTransporterPlug nodeAppPlugID="{ksv-in}"/></TarnDevicePlug>
     </TarnTransporter>
    </TarnDevice>
   </IEEE1394Device>
  </IEEE1394Bus>
  <IEEE1394Bus busName="Other">
   <IEEE1394Device vendor="Velmor" model="QD4" GUID="4c7e150d40000001" vendorID="5013013" modelID="212">
    <TarnDevice><TarnTransporter associatedDeviceTransporter="{qd4}">
     <TarnDevicePlug uniqueStreamEndpointID="qd4-midi" plugName="QD4:1" plugType="midi" direction="out">
      <TarnTransporterPlug nodeAppPlugID="{qd4-midi}"/></TarnDevicePlug>
    </TarnTransporter></TarnDevice>
   </IEEE1394Device>
  </IEEE1394Bus>
 </IEEE1394Network>
 <HALs>
  <Transporter halID="{pc}"><DeviceTransporter>
   <NodeApplication>
    <NodeApplicationPlug id="{pc-in}" implements="pc-in-hal"/>
    <NodeApplicationPlug id="{pc-clock}" implements="pc-clock-hal"/>
    <NodeApplicationPlug id="{pc-midi}" implements="pc-midi-hal"/>
   </NodeApplication>
   <NodeController>
    <NodeControlPlugProfile profileSampleRate=" 96000">
     <NodeControlPlug id="pc-in-hal" MUXPlugID="{m1}" sequence="3" subSequence="0" dataType="0"/>
     <NodeControlPlug id="pc-clock-hal" MUXPlugID="{m2}" sequence="0" subSequence="0" dataType="4096"/>
     <NodeControlPlug id="pc-midi-hal" MUXPlugID="{m3}" sequence="1" subSequence="2" dataType="128"/>
    </NodeControlPlugProfile>
    <MUXPlug id="{m1}" isochID="7"/><MUXPlug id="{m2}" isochID="0"/><MUXPlug id="{m3}" isochID="1"/>
   </NodeController>
  </DeviceTransporter></Transporter>
  <Transporter><DeviceTransporter>
   <NodeApplication>
    <NodeApplicationPlug id="{ksv-out}" implements="out1"/>
    <NodeApplicationPlug id="{ksv-clock}" implements="clock-in"/>
    <NodeApplicationPlug id="{ksv-midi}" implements="midi-in"/>
   </NodeApplication>
   <NodeController>
    <NodeControlPlugProfile profileSampleRate="not a rate">
     <NodeControlPlug id="out1" MUXPlugID="{k1}" sequence=" 2 " dataType="6"/>
     <NodeControlPlug id="midi-in" MUXPlugID="{k2}" sequence="4" dataType="128"/>
    </NodeControlPlugProfile>
    <MUXPlug id="{k1}" isochID="5"/><MUXPlug id="{k2}" isochID="6"/>
   </NodeController>
  </DeviceTransporter></Transporter>
  <Transporter halID="{qd4}"><DeviceTransporter><NodeController>
   <NodeControlPlugProfile profileSampleRate="48000"/></NodeController></DeviceTransporter></Transporter>
 </HALs>
 <Connections>
  <Patch srcEndPointLocator="ksv-out" destEndPointLocator="pc-in"/>
  <Patch srcEndPointLocator="pc-clock" destEndPointLocator="ksv-clock"/>
  <Patch srcEndPointLocator="ksv-in" destEndPointLocator="pc-midi"/>
  <Patch srcEndPointLocator="pc-midi" destEndPointLocator="no-such-plug"/>
  <Patch srcEndPointLocator="qd4-midi" destEndPointLocator="ksv-in"/>
 </Connections>
</TarnConfiguration>)";

TEST(ConfigurationFile, AHandWrittenFileIsReadAsTheFormatSaysAReaderFindsThings) {
    const ConfigurationFile file = readConfigurationFile(kFile);
    ASSERT_TRUE(file.configuration);
    ASSERT_EQ(file.buses.size(), 2u);
    const std::vector<FileDevice>& devices = file.firstBus();
    ASSERT_EQ(devices.size(), 2u);

    const FileDevice& computer = devices[0];
    EXPECT_TRUE(computer.computer);
    EXPECT_EQ(computer.guid, 0xA270000000001u);
    EXPECT_EQ(computer.profileSampleRate, 96000u);
    ASSERT_EQ(computer.plugs.size(), 3u);
    EXPECT_TRUE(computer.plugs[0].input);
    EXPECT_EQ(computer.plugs[0].kind, FilePlugKind::Audio);
    EXPECT_EQ(computer.plugs[0].isochID, 7u);
    EXPECT_EQ(computer.plugs[0].sequence, 3u);
    EXPECT_EQ(computer.plugs[0].dataType, 0u);
    EXPECT_EQ(computer.plugs[1].kind, FilePlugKind::Clock);
    EXPECT_EQ(computer.plugs[1].dataType, 4096u);
    EXPECT_EQ(computer.plugs[2].kind, FilePlugKind::MIDI);
    EXPECT_EQ(computer.plugs[2].isochID, 1u);
    EXPECT_EQ(computer.plugs[2].sequence, 1u);
    EXPECT_EQ(computer.plugs[2].dataType, 128u);
    EXPECT_TRUE(computer.clocksOthers());
    EXPECT_FALSE(computer.hasOutputConnections()) << "its MIDI output's connections go the wrong way or nowhere";

    // Its transporter element names no transporter: the stream data of the first one that names none.
    const FileDevice& ksv = devices[1];
    EXPECT_FALSE(ksv.computer);
    EXPECT_EQ(ksv.guid, 0x4C7E15F000000001u);
    EXPECT_EQ(ksv.vendorID, 0x4C7E15u);
    EXPECT_EQ(ksv.modelID, 0xF00007u);
    EXPECT_EQ(ksv.model, "KSV Device");
    EXPECT_EQ(ksv.profileSampleRate, 0u);
    ASSERT_EQ(ksv.plugs.size(), 4u);
    EXPECT_FALSE(ksv.plugs[0].input);
    EXPECT_EQ(ksv.plugs[0].isochID, 5u);
    EXPECT_EQ(ksv.plugs[0].sequence, 2u);
    EXPECT_EQ(ksv.plugs[0].dataType, 6u);
    EXPECT_FALSE(ksv.plugs[2].input) << "\"IN\" is no \"in\"";
    EXPECT_EQ(ksv.plugs[2].isochID, 6u);
    EXPECT_EQ(ksv.plugs[2].sequence, 4u);
    // A plug whose identifier matches no application plug, and one without control data: 0 throughout.
    EXPECT_EQ(ksv.plugs[3].sequence, 0u);
    EXPECT_EQ(ksv.plugs[3].isochID, 0u);
    EXPECT_TRUE(ksv.hasOutputConnections());
    EXPECT_FALSE(ksv.clocksOthers());

    // The links: the KSV's output to the computer, the clock to the KSV; the input-to-output patch and the one to a
    // plug the file lacks link nothing; the QD4 on the other bus reaches the KSV's input.
    ASSERT_EQ(ksv.plugs[0].peers.size(), 1u);
    EXPECT_EQ(ksv.plugs[0].peers[0], &computer.plugs[0]);
    EXPECT_EQ(computer.plugs[0].peers[0], &ksv.plugs[0]);
    ASSERT_EQ(ksv.plugs[1].peers.size(), 1u);
    EXPECT_EQ(ksv.plugs[1].peers[0]->device, &computer);
    EXPECT_TRUE(computer.plugs[2].peers.empty());
    ASSERT_EQ(ksv.plugs[3].peers.size(), 1u);
    EXPECT_EQ(ksv.plugs[3].peers[0]->device->guid, 0x4C7E150D40000001u);
    EXPECT_EQ(file.buses[1][0].profileSampleRate, 48000u);
    EXPECT_TRUE(ksv.joinedTo([](const FileDevice& peer) { return peer.computer; }));
}

// What is no configuration asks nothing: a text that does not parse, and a document of another root.
TEST(ConfigurationFile, TextThatIsNoConfigurationReadsAsNone) {
    for (const char* text : {"", "<TarnConfiguration>", "<Other><IEEE1394Network/><HALs/></Other>"}) {
        SCOPED_TRACE(text);
        const ConfigurationFile file = readConfigurationFile(text);
        EXPECT_FALSE(file.configuration);
        EXPECT_TRUE(file.firstBus().empty());
    }
    EXPECT_TRUE(readConfigurationFile("<TarnConfiguration><IEEE1394Network/></TarnConfiguration>").firstBus().empty())
        << "without HALs nothing is read";
}

}  // namespace
}  // namespace tarn_test::studios
