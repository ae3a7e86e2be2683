// The layer between the family transporter and the concrete HB7 devices: what every device answers the same way
// (its model id, the rate measured from the word clock, identify, SYT-synch and per-stream receive status, the
// recovery of its own defaults) and the hooks a concrete device supplies (word-clock master, fast detection,
// node type, rate lists, plug identifiers, default tables). Its eight HAL properties follow the family's.
#pragma once

#include <string>
#include <vector>

#include "CHB7Transporter.h"
#include "HB7DefaultTables.h"

class CHB7CustomTransporter : public CHB7Transporter {
public:
    enum PLUG_HALID_LOOKUP_TYPE : UInt32 {
        kInputAudio = 0,
        kInputMIDI = 1,
        kOutputAudio = 2,
        kOutputMIDI = 3,
    };

    // The device's default parameters, laid out as its sixteen-word record.
    struct DefaultParameters {
        UInt32 mode;               // word 0: transporter mode
        UInt32 syt;                // 1: SYT synchronisation channel
        UInt32 rate;               // 2: sample rate (Hz)
        UInt32 dataType;           // 3: data type of the audio sequences
        UInt8 computeBandwidth;    // 4, byte 0: the bandwidth requests are computed
        UInt8 blocking;            // 4, byte 1: blocking mode
        UInt16 unused4;
        UInt32 speed;              // 5: output speed (Mbit/s)
        UInt32 delay;              // 6: output transfer delay
        UInt32 firstChannel;       // 7: channel of output stream 0; stream n uses this + n
        UInt32 overhead;           // 8: output overhead
        UInt32 unused9;
        UInt32 rxChannelHB7;       // 10: channel of the HB7's input streams
        UInt32 rxChannelLQ6;       // 11: channel of the LQ6 chips' input streams
        UInt32 unused12[4];
    };
    // Byte 0 word-clock master, byte 1 fast detection.
    struct DefaultCustomParams {
        bool wordClockMaster;
        bool detectionFast;
    };

    class CCTTransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CCTTransporterPropertyDispatch(CHB7CustomTransporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CHB7CustomTransporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE CTTransporterPropertyList[];
    static const UInt32 m_numCTProperties;

    CHB7CustomTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                          VelmorTarn::IApplicationProperties* applicationProperties);
    ~CHB7CustomTransporter() override;

    // Index 4 is the family's fixed model id; the others are the base's.
    OSStatus GetModelID(UInt32 which, TransporterModelID* id) override;
    std::string getPlugHALID(bool input, UInt32 kind, UInt32 a, UInt32 b, UInt32 index) override;
    // 0 nothing, bit 0 (LQ6 streams) and bit 1 flag what the device saw since the stream's last query.
    OSStatus GetSequenceInfoRxStatus(UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* status,
                                     bool cached) override;
    // The nickname is read up to its NUL, at most its whole characters within 31 bytes (the family's write, the
    // base's, always ends it with a NUL; another program may have filled the field).
    void HALEEPROMGetNickname(std::string& name) override;
    // As the family's, with the device's own overhead.
    OSStatus HALEEPROMInitialize() override;
    OSStatus HALEEPROMRecoverDefault() override;

    // --- Operations of the custom layer, in table order ---
    virtual OSStatus GetSYTSynchStatus(bool* locked);
    // Writes the device's defaults into its init table, reboots it and drops the claim.
    virtual OSStatus RecoverDefaultParametersCustom();
    virtual OSStatus IsDetectionFast(bool* fast) = 0;
    virtual OSStatus SetDetectionFast(bool fast) = 0;
    virtual OSStatus IsWordClockMaster(bool* master) = 0;
    virtual OSStatus SetWordClockMaster(bool master, UInt32* result = nullptr) = 0;
    virtual OSStatus GetSFCListByClockType(bool input, bool external, UInt32 clockType,
                                           std::vector<UInt32>& rates) = 0;
    virtual OSStatus GetNodeType(UInt32* type) = 0;
    virtual OSStatus GetActualSFC(UInt32* sfc);
    virtual OSStatus GetModelDependMode(UInt32* mode);
    virtual OSStatus RecoverModelDependParamPreProc();
    virtual OSStatus RecoverModelDependParamOnInitTable();
    virtual OSStatus GetActualSFCCore(UInt32* sfc);
    virtual std::string lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) = 0;
    virtual UInt32 GetMaxTxAudio() const = 0;
    virtual UInt32 GetMaxRxAudio() const = 0;
    virtual UInt32 GetOverHeadDefault() const = 0;
    virtual OSStatus SetDetectionFastOnInitTable(bool fast) = 0;
    virtual OSStatus SetWordClockMasterOnInitTable(bool master) = 0;
    virtual UInt64 GetAddressTARNIdentifyRegister() const;
    virtual OSStatus RecoverDefaultInitTableParametersCustom();
    virtual const DefaultParameters& GetDefaultParameters() const = 0;
    virtual const hb7::DefaultHB7Options& GetDefaultHB7Options() const = 0;
    virtual const hb7::DefaultLQ6Options& GetDefaultLQ6Options() const = 0;
    virtual const DefaultCustomParams& GetDefaultPADICustomParams() const = 0;
    virtual void InitializeVariable();

    // Writes FF FF (on) or 00 00 (off) to the identify register; does not need control.
    OSStatus SetIdentify(bool on);
    bool GetIdentify() const { return m_identify; }

protected:
    // The core output-port byte, whose word-clock and fast-detection bits a device with a word-clock output keeps
    // (HB7OutputPort.h); read and written whole.
    OSStatus ReadOutputPort(UInt8* value) const { return ReadUInt8(GetAddressCoreOutputPort(), value); }
    OSStatus WriteOutputPort(UInt8 value) const { return WriteUInt8(GetAddressCoreOutputPort(), value); }
    // Whether a bit of `mask` is set in that byte; -50 for a null answer.
    OSStatus OutputPortHasBit(UInt8 mask, bool* set) const;
    // A word-clock role or the fast detection written into that byte (read, rewritten, written back whole),
    // counted as a parameter change and stored in the init table; then the init table's update status. For the
    // role, *report is 0 until the byte is written and `reported` after.
    OSStatus WriteClockRoleToOutputPort(bool master, UInt32* report, UInt32 reported);
    OSStatus WriteFastDetectionToOutputPort(bool fast);

private:
    UInt32 m_rxStickyA = 0;     // LQ6 streams' receive status, bit per stream (register A)
    UInt32 m_rxStickyB = 0;     // the same for register B
    UInt8 m_rxStickyC = 0;      // the HB7's streams (register C)
    UInt32 m_rxValidAB = 0;     // streams whose bits in A and B are still unconsumed
    UInt8 m_rxValidC = 0;       // the same for C
    CCTTransporterPropertyDispatch m_ctPropertyDispatch{this};
    bool m_identify = false;
};
