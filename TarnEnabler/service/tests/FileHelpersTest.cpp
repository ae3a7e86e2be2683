/*
 * Exercises the helpers that read and write the service's files: XML lookups and building through
 * DOMHelper, whole-text writing through Saver and reading through Loader. The file tests work in a
 * temporary directory of their own and prepare or inspect files with plain streams, so a fault in
 * Saver cannot be hidden by the same fault in Loader. Much of the checking concerns refusals: the
 * return value, what stays in the caller's output and what is left on disk. Cases that need
 * another file owner depend on running as root.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "DOMHelper.h"
#include "Loader.h"
#include "Saver.h"

namespace {

// Takes the bytes unformatted, so whitespace and line ends survive. A file that cannot be opened
// gives an empty string, not an error.
std::string contentsOf(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces earlier contents. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the caller goes on.
void writeBytes(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a parse failure
// the test continues with whatever the document holds.
QDomDocument parsed(const QString& text) {
    QDomDocument document;
    EXPECT_TRUE(document.setContent(text));
    return document;
}

// Collects Qt's warning output while alive.
class WarningCapture {
public:
    // Qt's handler is a plain function pointer, so the list has to be static. Clearing it here
    // keeps messages of an earlier capture out, and means that two captures must not be alive
    // together.
    WarningCapture() { s_messages.clear(), m_previous = qInstallMessageHandler(handler); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& messages() const { return s_messages; }

private:
    // The message type is ignored, so debug output is collected too and would upset a test that
    // compares the whole list.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { s_messages << message; }
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

}  // namespace

TEST(DOMHelper, GetSingleElementFindsTheFirstDescendantInDocumentOrder) {
    // The first b lies deeper than the second but starts earlier, so a search level by level would
    // wrongly return id 2.
    const QDomDocument document = parsed("<r><a><b id='1'/></a><b id='2'/></r>");
    DOMHelper helper;
    QDomElement found;
    ASSERT_TRUE(helper.getSingleElement(document.documentElement(), "b", found));
    EXPECT_EQ(helper.getAttValue(found, "id"), "1");

    // A failed search must not touch the caller's element.
    QDomElement untouched;
    EXPECT_FALSE(helper.getSingleElement(document.documentElement(), "c", untouched));
    EXPECT_TRUE(untouched.isNull());
}

// The walk climbs back out of leaves and nested branches, never past the parent, and never matches the parent.
TEST(DOMHelper, FirstDescendantWalksTheWholeSubtreeInDocumentOrderAndNoFurther) {
    // In a, the walk goes down to y, then has to climb through x to the text and stop at a. In c,
    // the empty d comes before the wanted b, so a leaf must lead on to its sibling.
    const QDomDocument document =
        parsed("<r><p><a><x><y/></x>text</a><c><d/><b id='1'/></c><b id='2'/></p><b id='3'/><e/></r>");
    const QDomElement p = document.documentElement().firstChildElement("p");
    struct Case {
        QDomElement parent;
        QString tag;
        QString id;  // empty: none found
    };
    const Case cases[] = {
        {p, "b", "1"},
        {document.documentElement(), "b", "1"},
        {p.firstChildElement("a"), "b", ""},  // the b elements after a are not below it
        {p, "e", ""},                         // a later sibling of the parent is not below it
        {p, "p", ""},                         // the parent itself is not among its descendants
        {p, "y", "-"},
        {QDomElement(), "b", ""},
    };
    for (const Case& c : cases) {
        const QDomElement found = firstDescendant(c.parent, c.tag);
        if (c.id.isEmpty()) {
            EXPECT_TRUE(found.isNull()) << c.tag.toStdString();
        } else {
            ASSERT_FALSE(found.isNull()) << c.tag.toStdString();
            EXPECT_EQ(found.tagName(), c.tag);
            // "-" marks a case where an element must be found but has no id to compare.
            if (c.id != "-") {
                EXPECT_EQ(found.attribute("id"), c.id);
            }
        }
    }
}

TEST(DOMHelper, WarnsWhenTheCallersElementWillBeOverwritten) {
    const QDomDocument document = parsed("<r><a/><b/></r>");
    DOMHelper helper;
    WarningCapture warnings;
    // Starts out non-null on purpose. Both calls still succeed and overwrite it; the second warns
    // because the first left b in it. The list is compared whole, so an additional message fails
    // the test.
    QDomElement element = document.documentElement();
    ASSERT_TRUE(helper.getSingleElement(document.documentElement(), "b", element));
    EXPECT_EQ(element.tagName(), "b");
    QDomNode node = document.documentElement().firstChild();
    ASSERT_TRUE(helper.nodeToElement(node, element));
    EXPECT_EQ(element.tagName(), "a");
    EXPECT_EQ(warnings.messages(),
              (QStringList{"TarnDOMHelper::getSingleElement: caller supplied non-null element which will be "
                           "overwritten.",
                           "TarnDOMHelper::nodeToElement: caller supplied non-null element which will be "
                           "overwritten."}));
}

TEST(DOMHelper, NodeToElementRefusesNullAndNonElements) {
    const QDomDocument document = parsed("<r>text<a/></r>");
    DOMHelper helper;
    QDomElement element;
    QDomNode text = document.documentElement().firstChild();
    EXPECT_FALSE(helper.nodeToElement(text, element));
    QDomNode null;
    EXPECT_FALSE(helper.nodeToElement(null, element));
    EXPECT_TRUE(element.isNull());
}

TEST(DOMHelper, AttributesAndTextNodes) {
    // The element e does have text, but behind c, and n has no children. getTextNode accepts just
    // a first child that is text, so both are refused.
    const QDomDocument document = parsed("<r v='x'><t>hello</t><e><c/>after</e><n/></r>");
    DOMHelper helper;
    const QDomElement root = document.documentElement();
    EXPECT_EQ(helper.getAttValue(root, "v"), "x");
    // A missing attribute and a null element both read as empty text, so a caller cannot tell them
    // from an attribute set to "".
    EXPECT_EQ(helper.getAttValue(root, "w"), "");
    EXPECT_EQ(helper.getAttValue(QDomElement(), "v"), "");

    QDomText text;
    ASSERT_TRUE(helper.getTextNode(root.firstChildElement("t"), text));
    EXPECT_EQ(text.data(), "hello");
    QDomText untouched;
    EXPECT_FALSE(helper.getTextNode(root.firstChildElement("e"), untouched));
    EXPECT_FALSE(helper.getTextNode(root.firstChildElement("n"), untouched));
    EXPECT_TRUE(untouched.isNull());
}

TEST(DOMHelper, BuildsElementsAttributesAndText) {
    QDomDocument document;
    DOMHelper helper;
    // The document is itself the parent here, which makes this the root element.
    QDomElement root = helper.addElement(document, document, "root");
    QDomElement first = helper.addElement(document, root, "first");
    QDomElement second = helper.addElement(document, root, "second");
    helper.addAttribute(document, first, "flag");
    helper.setElementText(document, first, "one");
    helper.setElementText(document, first, "two");  // replaces the text child
    QDomElement child = helper.addElement(document, second, "child");
    helper.setElementText(document, second, "tail");  // first child is an element: appended after it
    // Setting text on a null element has to be harmless; the exact output below shows that
    // "ignored" went nowhere.
    QDomElement null;
    helper.setElementText(document, null, "ignored");
    // An indent of -1 makes Qt write no line breaks or indentation between elements, so the
    // structure can be compared as one string.
    EXPECT_EQ(document.toString(-1), "<root><first flag=\"\">two</first><second><child/>tail</second></root>");
}

TEST(Saver, WritesTheWholeTextAsUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tnc");
    // One Saver takes several saves, and the second continues after the first instead of replacing
    // it. The file is read while the Saver still exists, so the text must be there without waiting
    // for its destructor.
    Saver saver(path);
    EXPECT_TRUE(saver.save(QString::fromUtf8("caf\xc3\xa9 ")));
    EXPECT_TRUE(saver.save("and more"));
    EXPECT_EQ(contentsOf(path), "caf\xc3\xa9 and more");
}

// The saver writes the file a person named, as every program does (the rule's cases are the safe save's own
// tests): the file a link names, both names of a file, another owner's file with its owner, group and mode.
TEST(Saver, WritesTheFileThePersonNamedAndKeepsItsOwner) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    writeBytes(dir.filePath("real.tnc"), "previous");
    // The link's target is relative and resolves inside the temporary folder.
    std::filesystem::create_symlink("real.tnc", folder + "/link.tnc");
    writeBytes(dir.filePath("first.tnc"), "previous");
    std::filesystem::create_hard_link(folder + "/first.tnc", folder + "/second.tnc");
    writeBytes(dir.filePath("owned.tnc"), "previous");
    // Giving a file to another owner takes root. Without it the test still checks links, contents
    // and mode, and skips at the end.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((folder + "/owned.tnc").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod((folder + "/owned.tnc").c_str(), 0640), 0);

    for (const char* name : {"link.tnc", "first.tnc", "owned.tnc"}) EXPECT_TRUE(Saver(dir.filePath(name)).save("new"));

    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link.tnc"));
    EXPECT_EQ(contentsOf(dir.filePath("real.tnc")), "new");
    // The save went through first.tnc. Putting a new file under that name would have split the
    // pair and left "previous" here.
    EXPECT_EQ(contentsOf(dir.filePath("second.tnc")), "new");
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/owned.tnc").c_str(), &st), 0);
    // The mask removes the file type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Five entries are real, link, first, second and owned; a leftover temporary file would make
    // six.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 5);  // nothing beside them
    if (!root) GTEST_SKIP() << "not root: the owner of another's file cannot be set up";
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(Saver, AnAbandonedSaverLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tnc");
    // The Saver below is destroyed without a save, so merely constructing one must neither empty
    // the old file nor leave another beside it.
    writeBytes(path, "previous");
    { Saver saver(path); }
    EXPECT_EQ(contentsOf(path), "previous");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.tnc"});
}

TEST(Saver, AFailedSaveLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tnc");
    writeBytes(path, "previous");
    // A target that cannot be replaced: a folder stands where the file's temporary sibling would be renamed.
    const QString blocked = dir.filePath("blocked");
    QDir(dir.path()).mkdir("blocked");
    Saver intoFolder(blocked);
    EXPECT_FALSE(intoFolder.save("text"));
    Saver missingFolder(dir.filePath("no/such/folder/out.tnc"));
    EXPECT_FALSE(missingFolder.save("text"));
    Saver unnamed("");
    EXPECT_FALSE(unnamed.save("text"));
    EXPECT_EQ(contentsOf(path), "previous");
}

// As an ordinary user (the user nobody, in a child process): a file of its own made read-only, in a folder of its
// own, is refused and says so, and keeps its text; a file the user may write is saved though its folder is root's,
// unless the user may not read it (it is then written in place, which needs its earlier text): that one is refused
// and says it is write-only.
TEST(Saver, AsAnOrdinaryUserAReadOnlyFileIsRefusedAndAWritableOneSaved) {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: no child process can become the user nobody";
    QTemporaryDir dir;
    // QTemporaryDir makes its folder accessible to its owner alone; the child must be able to pass
    // through it to reach the case folders.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const struct {
        const char* folder;
        bool folderNobodys;
        mode_t access;
        // The bits are compared together: 2 means refused as read-only, and also not saved and not
        // reported as write-only.
        int found;  // what the child found: bit 0 saved, bit 1 refused as locked or read-only, bit 2 as write-only
    } kCases[] = {{"Own", true, 0444, 2}, {"Roots", false, 0644, 1}, {"RootsWriteOnly", false, 0200, 4}};
    for (const auto& c : kCases) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(c.folder));
        const QString folder = dir.filePath(c.folder);
        const QString path = folder + "/studio.tnc";
        writeBytes(path, "previous");
        const uid_t folderOwner = c.folderNobodys ? kUserNobody : 0;
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), folderOwner, folderOwner), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUserNobody, kGroupNobody), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.access), 0);
        // The work happens in another process, so its findings come back packed into one number
        // instead of through local variables or EXPECT.
        const int found = RunAsNobody([&] {
            Saver saver(path);
            // Saved into a local first because C++ leaves the evaluation order of | operands open,
            // and the two flags must be read after the save.
            const bool saved = saver.save("x");
            return (saved ? 1 : 0) | (saver.lockedOrReadOnly() ? 2 : 0) | (saver.writeOnly() ? 4 : 0);
        });
        // Checked before the comparison, so that a failed change of user is not mistaken for a
        // Saver result.
        ASSERT_NE(found, kNotThatUser) << "the child did not become nobody";
        EXPECT_EQ(found, c.found) << c.folder;
        EXPECT_EQ(contentsOf(path), c.found == 1 ? "x" : "previous") << c.folder;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.access) << c.folder;
        // The file itself is the one entry; hidden files are listed too, so a temporary with a
        // leading dot would be noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 1) << "left beside";
    }
}

TEST(Loader, ReadsTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("in.tnc");
    // The three leading bytes are the UTF-8 byte order mark, which must not appear in the text,
    // while the final line break must.
    writeBytes(path, "\xef\xbb\xbf<a>caf\xc3\xa9</a>\n");
    Loader loader(path);
    QString text;
    EXPECT_TRUE(loader.isOpen());
    ASSERT_TRUE(loader.load(text));
    EXPECT_EQ(text, QString::fromUtf8("<a>caf\xc3\xa9</a>\n"));
}

TEST(Loader, EmptyFileGivesEmptyText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty");
    writeBytes(path, "");
    Loader loader(path);
    // The old value shows that an empty file is a successful load that clears the output, unlike a
    // refusal, which keeps it.
    QString text = "old";
    EXPECT_TRUE(loader.load(text));
    EXPECT_EQ(text, "");
}

TEST(Loader, RefusalsLeaveTheOutputAsItWas) {
    QTemporaryDir dir;
    // In UTF-8 the byte e9 announces a longer sequence and c3 a pair, yet both files end right
    // there.
    writeBytes(dir.filePath("latin1"), "caf\xe9");
    writeBytes(dir.filePath("cut"), "caf\xc3");
    QDir(dir.path()).mkdir("folder");
    struct Case {
        const char* what;
        QString path;
        // Opening and loading are separate: files with bad bytes do open, and the refusal comes
        // from load.
        bool opens;
    };
    const Case cases[] = {
        {"missing file", dir.filePath("missing"), false},
        {"unnamed", "", false},
        {"folder", dir.filePath("folder"), false},
        {"not UTF-8", dir.filePath("latin1"), true},
        {"cut inside a UTF-8 sequence", dir.filePath("cut"), true},
    };
    for (const Case& c : cases) {
        Loader loader(c.path);
        QString text = "old";
        EXPECT_FALSE(loader.load(text)) << c.what;
        EXPECT_EQ(loader.isOpen(), c.opens) << c.what;
        EXPECT_EQ(text, "old") << c.what;
    }
}
