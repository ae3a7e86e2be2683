/*
 * Checks that property lists turn into XML and back without loss, and that the reader and the
 * writer both refuse what the format cannot carry. Most tests build XML text, hand it to parse()
 * and look at the tree or the error text that comes back. The others build a tree with set(),
 * integer() and real() and look at what the writer makes of it. sampleTree() feeds both the round
 * trip and the truncation test, so a value added there widens both. Objects are reference counted
 * by hand, and a test releases what it created or was handed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CFArray.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFPropertyList.h"
#include "CFString.h"
#include "CFTestText.h"
#include "CFUUID.h"

namespace {

// The outcome of one parse. The holder of the result owns plist and must release it when it is not
// null. The error is already a plain copy and needs no release.
struct ParseResult {
    CFPropertyListRef plist = nullptr;
    std::string error;
};

// Runs the reader on a text and turns its CFString error into a std::string, so that tests can
// search it and print it. On success the error stays empty.
ParseResult parse(const std::string& xml) {
    CFDataRef data = dataOf(xml);
    CFStringRef error = nullptr;
    ParseResult r;
    r.plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, &error);
    if (error != nullptr) {
        // The reader hands over a reference to the error string, so the text is copied out before
        // that reference is given back.
        r.error = textOf(error);
        CFRelease(error);
    }
    // The input goes away before the caller sees the tree, so a returned tree has to stand on its
    // own.
    CFRelease(data);
    return r;
}

// The exact prologue the writer has to produce. WritesTheMacLayout compares against it byte for
// byte, so a change to a space or a line break here fails that test.
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Wraps a body as a complete document. The line breaks around the body count as ignorable white
// space: plist("") is expected to be reported as an empty element, not as unexpected text.
std::string plist(const std::string& body) {
    return std::string(kHeader) + "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// CFNumberCreate copies the number out of the pointer it is given, so pointing at the parameter is
// enough. The caller owns the result, which set() gives back by default.
CFNumberRef integer(SInt64 v) { return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v); }
CFNumberRef real(double v) { return CFNumberCreate(nullptr, kCFNumberDoubleType, &v); }

// Stores a value under a C string key. With release left true, the call takes over the caller's
// reference, so a freshly created object can be passed inline without leaking. Pass false for
// CFSTR literals and the Boolean constants, which the caller does not own.
void set(CFMutableDictionaryRef d, const char* key, CFTypeRef value, bool release = true) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(d, k, value);
    // The dictionary retained the key through its callbacks, so the local reference can go.
    CFRelease(k);
    if (release) CFRelease(value);
}

// The CFType callbacks make the dictionary retain its keys and values and compare them by content.
// Both set() and the CFEqual check in the round trip rely on this.
CFMutableDictionaryRef newDict() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// A tree with every supported type, nested.
CFPropertyListRef sampleTree() {
    // The strings hold markup characters, a euro sign, a tab and carriage returns, in a key as
    // well as in values. An XML parser turns a raw carriage return into a line feed, so these
    // survive only if the writer escapes them. The numbers sit at both ends of the 64-bit range,
    // and 0.1 has no exact binary form, so it needs enough digits to come back as the same double.
    CFMutableDictionaryRef root = newDict();
    set(root, "name",
        CFStringCreateWithCString(nullptr, "Tarn <Patch> & \"Bay\" \xE2\x82\xAC\tend\r\n", kCFStringEncodingUTF8));
    set(root, "line\rends", CFStringCreateWithCString(nullptr, "\r\r", kCFStringEncodingUTF8));
    set(root, "empty", CFSTR(""), false);
    set(root, "negative", integer(-42));
    set(root, "largest", integer(std::numeric_limits<SInt64>::max()));
    set(root, "smallest", integer(std::numeric_limits<SInt64>::min()));
    set(root, "tenth", real(0.1));
    set(root, "huge", real(-2.5e300));
    set(root, "yes", kCFBooleanTrue, false);
    set(root, "no", kCFBooleanFalse, false);
    // Holds each byte value once. 256 is 85 groups of three and one byte over, so the Base64 text
    // also ends in padding. The empty data stored after it covers the case with no text at all.
    UInt8 bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<UInt8>(i);
    set(root, "bytes", CFDataCreate(nullptr, bytes, 256));
    set(root, "nothing", CFDataCreate(nullptr, nullptr, 0));

    CFMutableArrayRef devices = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Puts a dictionary inside a dictionary inside an array inside the root, four levels of
    // containers. The rate dictionary passes to device through set().
    CFMutableDictionaryRef device = newDict();
    set(device, "model", CFSTR("Streaming Driver"), false);
    CFMutableDictionaryRef rate = newDict();
    set(rate, "AudioIn", integer(16));
    set(device, "48000", rate);
    // The array retains what is appended, so the local reference is dropped right after. The same
    // pattern follows for the two empty containers.
    CFArrayAppendValue(devices, device);
    CFRelease(device);
    // Empty containers inside an array check that a container without children comes back as
    // itself and still takes its place in the order.
    CFMutableArrayRef emptyArray = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(devices, emptyArray);
    CFRelease(emptyArray);
    CFMutableDictionaryRef emptyDict = newDict();
    CFArrayAppendValue(devices, emptyDict);
    CFRelease(emptyDict);
    set(root, "devices", devices);
    // The caller owns the root, and releasing it frees the containers built here.
    return root;
}

}  // namespace

// Equality is tested on the trees, not on the text, so the test holds whatever layout the writer
// picks. WritesTheMacLayout pins the layout.
TEST(CFPropertyList, EveryTypeRoundTripsThroughXml) {
    CFPropertyListRef tree = sampleTree();
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, tree);
    ASSERT_NE(xml, nullptr);
    ParseResult back = parse(textOf(xml));
    // An ASSERT leaves the test at once, which keeps a null tree away from CFEqual and CFRelease
    // below.
    ASSERT_NE(back.plist, nullptr) << back.error << "\n" << textOf(xml);
    EXPECT_TRUE(CFEqual(tree, back.plist)) << textOf(xml);
    CFRelease(back.plist);
    CFRelease(xml);
    CFRelease(tree);
}

// Pins the text itself. Keys come out in the order they were set, here list before count, not
// sorted. The outermost value has no indent and each level below adds one tab, so the Boolean
// inside the array has two.
TEST(CFPropertyList, WritesTheMacLayout) {
    CFMutableDictionaryRef root = newDict();
    set(root, "CFBundleExecutable", CFSTR("HAL-4c7e15-000007"), false);
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(list, kCFBooleanTrue);
    set(root, "list", list);
    set(root, "count", integer(3));
    set(root, "rate", real(44.1));
    // Four bytes fill one Base64 group of three and part of a second, which gives eight characters
    // ending in two padding signs.
    const UInt8 bytes[] = {'T', 'a', 'r', 'n'};
    set(root, "blob", CFDataCreate(nullptr, bytes, 4));
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, root);
    EXPECT_EQ(textOf(xml), std::string(kHeader) +
                               "<plist version=\"1.0\">\n"
                               "<dict>\n"
                               "\t<key>CFBundleExecutable</key>\n"
                               "\t<string>HAL-4c7e15-000007</string>\n"
                               "\t<key>list</key>\n"
                               "\t<array>\n"
                               "\t\t<true/>\n"
                               "\t</array>\n"
                               "\t<key>count</key>\n"
                               "\t<integer>3</integer>\n"
                               "\t<key>rate</key>\n"
                               "\t<real>44.1</real>\n"
                               "\t<key>blob</key>\n"
                               "\t<data>VGFybg==</data>\n"
                               "</dict>\n"
                               "</plist>\n");
    CFRelease(xml);
    CFRelease(root);
}

// Feeds the reader forms that the writer test above does not show: a comment, white space around a
// number, a hexadecimal integer, an explicit plus sign, a character reference, a self-closed
// string and Base64 split over lines.
TEST(CFPropertyList, ReadsHandWrittenDocuments) {
    ParseResult r = parse(plist(
        "<!-- a comment -->\n<dict>\n  <key>a</key> <integer> 0x1F </integer>\n  <key>b</key><real>-1.5e3</real>\n"
        "  <key>c</key><string>x &amp; y &#x20AC;</string>\n  <key>d</key><data>\n  AAEC\n  Aw==\n  </data>\n"
        "  <key>e</key><string/>\n  <key>f</key><real>-infinity</real>\n  <key>a</key><integer>+7</integer>\n"
        "</dict>"));
    ASSERT_NE(r.plist, nullptr) << r.error;
    auto dict = static_cast<CFDictionaryRef>(r.plist);
    // Seven pairs are written but the key a appears twice, so six entries remain.
    EXPECT_EQ(CFDictionaryGetCount(dict), 6);
    SInt64 i = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("a"))),
                                 kCFNumberSInt64Type, &i));
    EXPECT_EQ(i, 7);  // a repeated key: the later value wins
    double d = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("b"))), kCFNumberDoubleType, &d);
    EXPECT_EQ(d, -1500.0);
    EXPECT_EQ(textOf(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("c")))), "x & y \xE2\x82\xAC");
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("d")));
    // The two lines AAEC and Aw== decode to the bytes 0, 1, 2 and then 3, with the line break and
    // indent between them skipped. The length must be right before the last byte is read.
    ASSERT_EQ(CFDataGetLength(data), 4);
    EXPECT_EQ(CFDataGetBytePtr(data)[3], 3);
    // The self-closed string must give an empty string under its key, not a missing value.
    EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("e")))), 0);
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("f"))), kCFNumberDoubleType, &d);
    EXPECT_TRUE(std::isinf(d) && d < 0);
    CFRelease(r.plist);
}

// Each case breaks one rule and names a piece of the message it must give. The piece is searched
// for within the error, so wording around it can change freely.
TEST(CFPropertyList, MalformedDocumentsAreRejectedWithAReason) {
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;  // part of the error text
    };
    // The integer limits are one step outside the range: 9223372036854775808 is 2 to the 63rd, one
    // above the largest value, and the negative case is one below the smallest. In the last case
    // each entity repeats the one before it ten times, so e stands for 10,000 copies of a, and
    // eight uses of e would make 80,000. That document has to be refused although its markup is
    // well formed.
    const Case cases[] = {
        {"empty", "", "Malformed property list"},
        {"not xml", "this is not xml", "Malformed property list"},
        {"wrong root", std::string(kHeader) + "<dict><key>a</key><true/></dict>", "root element is not <plist>"},
        {"empty plist", plist(""), "<plist> element is empty"},
        {"two values", plist("<true/><false/>"), "more than one value"},
        {"unknown element", plist("<widget/>"), "unsupported element <widget>"},
        {"date", plist("<date>2006-01-01T00:00:00Z</date>"), "unsupported element <date>"},
        {"value without key", plist("<dict><string>x</string></dict>"), "expected <key>"},
        {"key without value", plist("<dict><key>a</key></dict>"), "<key> without a value"},
        {"element in key", plist("<dict><key><b/></key><true/></dict>"), "Malformed property list"},
        {"element in string", plist("<string>a<b/>c</string>"), "Malformed property list"},
        {"text in array", plist("<array>loose<true/></array>"), "unexpected text"},
        {"text in plist", plist("words<true/>"), "unexpected text"},
        {"content in true", plist("<true>yes</true>"), "unexpected text"},
        {"element in true", plist("<true><false/></true>"), "hold nothing"},
        {"integer letters", plist("<integer>12a</integer>"), "not a 64-bit integer"},
        {"integer empty", plist("<integer></integer>"), "not a 64-bit integer"},
        {"integer too big", plist("<integer>9223372036854775808</integer>"), "not a 64-bit integer"},
        {"integer too small", plist("<integer>-9223372036854775809</integer>"), "not a 64-bit integer"},
        {"real letters", plist("<real>one</real>"), "not a number"},
        {"bad base64", plist("<data>@@@@</data>"), "not valid Base64"},
        {"mismatched tags", plist("<array></dict>"), "Malformed property list"},
        {"undeclared entity", plist("<string>&nope;</string>"), "undeclared entity &nope;"},
        {"junk after", plist("<true/>") + "<extra/>", "Malformed property list"},
        {"entity bomb",
         std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n"
                     "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                     "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                     "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n]>\n"
                     "<plist><string>&e;&e;&e;&e;&e;&e;&e;&e;</string></plist>"),
         "Malformed property list"},
    };
    for (const Case& c : cases) {
        ParseResult r = parse(c.xml);
        EXPECT_EQ(r.plist, nullptr) << c.name;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
        // Reached with a tree only when the expectation above has already failed. The release
        // keeps that failure from leaking too.
        if (r.plist != nullptr) CFRelease(r.plist);
    }
}

// Cuts the sample document at each length short of complete, so cuts also land inside tags,
// escapes and the bytes of the euro sign.
TEST(CFPropertyList, EveryTruncationOfADocumentIsRejected) {
    CFPropertyListRef tree = sampleTree();
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, tree);
    const std::string full = textOf(xml);
    // The position just past the closing plist tag. From there on only the final line break is
    // missing and the document is complete, so the loop has to stop before this length.
    const std::size_t end = full.rfind("</plist>") + std::string("</plist>").size();
    for (std::size_t length = 0; length < end; ++length) {
        ParseResult r = parse(full.substr(0, length));
        EXPECT_EQ(r.plist, nullptr) << "cut at " << length;
        // A refusal must come with a reason wherever the cut falls, including length 0.
        EXPECT_FALSE(r.error.empty()) << "cut at " << length;
        if (r.plist != nullptr) CFRelease(r.plist);
    }
    CFRelease(xml);
    CFRelease(tree);
}

// The limit counts containers below the plist element: 128 nested arrays are accepted and 129 are
// not.
TEST(CFPropertyList, NestingIsBoundedAt128Levels) {
    // Opens and closes the given number of arrays with nothing in the innermost one, so depth is
    // the only thing that differs between the calls.
    auto nested = [](int levels) {
        std::string body;
        for (int i = 0; i < levels; ++i) body += "<array>";
        for (int i = 0; i < levels; ++i) body += "</array>";
        return plist(body);
    };
    ParseResult ok = parse(nested(128));
    EXPECT_NE(ok.plist, nullptr) << ok.error;
    ParseResult deep = parse(nested(129));
    EXPECT_EQ(deep.plist, nullptr);
    EXPECT_NE(deep.error.find("nesting is too deep"), std::string::npos) << deep.error;
    // A depth far past the limit must also end in a plain refusal. Only the null result is checked
    // here, not the wording.
    ParseResult veryDeep = parse(nested(100000));
    EXPECT_EQ(veryDeep.plist, nullptr);

    // The writer keeps the same bound, so what it writes can always be read back.
    CFDataRef written = CFPropertyListCreateXMLData(nullptr, ok.plist);
    EXPECT_NE(written, nullptr);
    CFRelease(written);
    // Wraps the accepted tree of 128 levels in one more array. That makes 129, one too many for
    // the writer.
    CFMutableArrayRef outer = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(outer, ok.plist);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, outer), nullptr);
    CFRelease(outer);
    CFRelease(ok.plist);
}

// Covers four refusals: a value of a type without a plist element, a key that is not a string, a
// character XML 1.0 does not allow, and no object at all. The writer reports each by returning
// null.
TEST(CFPropertyList, WriterRefusesWhatAPropertyListCannotHold) {
    CFMutableDictionaryRef withUuid = newDict();
    set(withUuid, "id", CFUUIDCreateFromUUIDBytes(nullptr, CFUUIDBytes{}));
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, withUuid), nullptr);
    CFRelease(withUuid);

    CFMutableDictionaryRef numberKey = newDict();
    CFNumberRef key = integer(1);
    // set() makes only string keys, so the number key is stored directly and its local reference
    // is dropped by hand.
    CFDictionarySetValue(numberKey, key, kCFBooleanTrue);
    CFRelease(key);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, numberKey), nullptr);
    CFRelease(numberKey);

    // The string is passed as the root itself, so the control character is the only thing that can
    // be refused.
    CFStringRef control = CFStringCreateWithCString(nullptr, "bell\x07", kCFStringEncodingUTF8);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, control), nullptr);
    CFRelease(control);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, nullptr), nullptr);
}

// A caller may pass null for the error when the reason does not matter. Null data counts as a
// failure with a reason, and that error string belongs to the caller.
TEST(CFPropertyList, ErrorStringIsOptionalAndNullDataIsAnError) {
    CFDataRef bad = dataOf("<plist>");
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, bad, kCFPropertyListImmutable, nullptr), nullptr);
    CFRelease(bad);
    CFStringRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, kCFPropertyListImmutable, &error), nullptr);
    EXPECT_NE(error, nullptr);
    CFRelease(error);
}
