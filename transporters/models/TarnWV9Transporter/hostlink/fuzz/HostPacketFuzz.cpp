// libFuzzer target for the host packet path: the input is one write into the serial space. The write handler's
// decision, whether the packet arrived whole, then the packet's fields as the receive thread takes them, and a
// lookup for the last byte as a tag.
// Whatever the host sends, the scan stays inside the bytes received and the texts inside their buffers; the
// sanitizers watch the reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CSerialPacket.h"
#include "HostConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFF) return 0;
    wv9::SSerialRxPacket rx;
    if (!wv9::TakeSerialRxWrite(0, 0, static_cast<UInt32>(size), data, &rx)) return 0;

    // The packet in a buffer of exactly its length, so a read past it is caught.
    std::unique_ptr<UInt8[]> packet(new UInt8[rx.length == 0 ? 1 : rx.length]);
    std::memcpy(packet.get(), rx.data, rx.length);
    const CSerialPacket view(rx.length, packet.get());

    // A packet the transporter takes as whole holds every byte its count claims.
    if (view.IsWhole() && rx.length < wv9::kFieldsAt + packet[wv9::kScanCountAt]) std::abort();

    wv9::SHostConfiguration host;
    wv9::ApplyHostPacket(view, host);
    if (strnlen(host.version, sizeof host.version) > 5) std::abort();
    if (wv9::ModuleNameText(host).size() > sizeof host.moduleName) std::abort();

    UInt8 value[wv9::kSerialSpaceBytes];
    const UInt8 tag = rx.length > 0 ? rx.data[rx.length - 1] : 0x80;
    view.GetDataNULLTerminate(tag, value, rx.length % wv9::kSerialSpaceBytes);
    (void)wv9::FormatPacketDump(rx.length, packet.get());
    return 0;
}
