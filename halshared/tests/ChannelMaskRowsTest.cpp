// The channel rows every transporter shares, through a property list as a transporter sets one up: the rows
// listed in table order among the device's own, read from the two maps (or a fixed connection order), and
// written through the shared dispatch with the device's own handling of the output selection.
#include "ChannelMaskRows.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// kFirstChannelRow must equal the number of own rows ahead of the shared ones in kTable, since the
// dispatch subtracts it to get the index of a shared row. A device with another row of its own
// adds it before this enumerator.
enum Row : unsigned { kOwn, kFirstChannelRow };

const HALPropertyList::PROPERTYTABLE kTable[] = {
    {"Own", true, true, HALPropertyList::kNumber},
    HALSHARED_CHANNEL_ROWS,
};

// A device's dispatch written the way the transporters write theirs.
class Dispatch : public IHALPropertyDispatch {
public:
    explicit Dispatch(const char* fixedOrder) : m_fixedOrder(fixedOrder) {
        // Setting the maximum count alone leaves the channels deselected, so the selection masks
        // start as -- and ----.
        input.setMaxChanCount('A', 2);
        output.setMaxChanCount('A', 4);
    }
    bool getProperty(unsigned row, unsigned* number, bool*, std::string& text) override {
        if (row == kOwn) {
            *number = 7;
            return true;
        }
        // The own row has returned above, so the unsigned subtraction cannot wrap. A null
        // m_fixedOrder makes the order rows report each map's own order string.
        return halshared::channelRowText(row - kFirstChannelRow, input, output, text, m_fixedOrder);
    }
    bool setProperty(unsigned row, unsigned, bool, const std::string& text) override {
        // An input selection is applied to the input map directly. An output selection goes to the
        // callback, which here records the mask and leaves the output map unchanged.
        return halshared::setChannelRow(row - kFirstChannelRow, input, text,
                                        [this](const std::string& mask) { outputSelections.push_back(mask); });
    }

    ChannelMap input{"A"};
    ChannelMap output{"A"};
    std::vector<std::string> outputSelections;

private:
    const char* m_fixedOrder;
};

std::string get(HALPropertyList& list, const char* name) {
    std::string value;
    list.getHALProperty(name, value);
    return value;
}

}  // namespace

TEST(ChannelMaskRows, AreListedInTableOrderAmongTheDevicesOwnRows) {
    Dispatch dispatch(nullptr);
    // The list calls back into the dispatch on each read and write, so the dispatch is declared
    // first and outlives it.
    HALPropertyList list(kTable, static_cast<UInt32>(std::size(kTable)), &dispatch);
    const std::vector<char> xml = list.getHALPropertyList();
    const std::string text(xml.begin(), xml.end());
    std::size_t at = 0;
    for (const char* name : {"Own", "audioInputChanMask", "audioOutputChanMask", "selInputChanMask",
                             "selOutputChanMask", "inputConnectionOrder", "outputConnectionOrder"}) {
        // Each search starts where the previous name was found, so a row listed too early is not
        // found and the order is checked along with the presence.
        const std::size_t found = text.find(std::string("<name>") + name + "</name>", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    EXPECT_EQ(std::size(kTable), 1u + halshared::kChannelRowCount);
}

TEST(ChannelMaskRows, ReadTheMapsAndTheirOrdersOrTheDevicesFixedOrder) {
    struct Case {
        const char* fixedOrder;
        const char* expectedOrder;
    };
    // A null fixed order falls back to the maps' "A"; "AM" replaces it in both order rows, though
    // neither map has an M channel.
    for (const Case c : {Case{nullptr, "A"}, Case{"AM", "AM"}}) {
        SCOPED_TRACE(c.expectedOrder);
        Dispatch dispatch(c.fixedOrder);
        HALPropertyList list(kTable, static_cast<UInt32>(std::size(kTable)), &dispatch);
        // Selecting one of the two inputs gives X-, which tells the input row from the output row
        // that still reads ----.
        dispatch.input.setSelChanCount('A', 1);
        EXPECT_EQ(get(list, "Own"), "7");
        EXPECT_EQ(get(list, "audioInputChanMask"), "AA");
        EXPECT_EQ(get(list, "audioOutputChanMask"), "AAAA");
        EXPECT_EQ(get(list, "selInputChanMask"), "X-");
        EXPECT_EQ(get(list, "selOutputChanMask"), "----");
        EXPECT_EQ(get(list, "inputConnectionOrder"), c.expectedOrder);
        EXPECT_EQ(get(list, "outputConnectionOrder"), c.expectedOrder);
    }
}

TEST(ChannelMaskRows, WritesSelectInputsAndHandTheOutputSelectionToTheDevice) {
    Dispatch dispatch(nullptr);
    HALPropertyList list(kTable, static_cast<UInt32>(std::size(kTable)), &dispatch);
    EXPECT_TRUE(list.setHALProperty("selInputChanMask", "-X"));
    EXPECT_EQ(get(list, "selInputChanMask"), "-X");
    EXPECT_TRUE(list.setHALProperty("selOutputChanMask", "XX--"));
    EXPECT_EQ(dispatch.outputSelections, std::vector<std::string>{"XX--"});
    EXPECT_EQ(get(list, "selOutputChanMask"), "----");  // the device's handling decides
    // The type masks and the connection orders are read-only: the write returns false instead of
    // throwing, as the name is known.
    for (const char* fixed : {"audioInputChanMask", "audioOutputChanMask", "inputConnectionOrder",
                              "outputConnectionOrder"}) {
        EXPECT_FALSE(list.setHALProperty(fixed, "X")) << fixed;
    }
    EXPECT_EQ(get(list, "selInputChanMask"), "-X");
}
