// The journal of address writes: where it lives, its lines, and a journal that cannot be written.
#include "session/change_journal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace busaddr {
namespace {

// The controller-address change used as the fixture record by several tests; its fields follow
// ChangeRecord's order and end with the outcome.
ChangeRecord sample()
{
    return { QDateTime::fromString("2025-03-04T14:05:06+03:00", Qt::ISODate), "busaddr-cli",
        "converter 127.0.0.1:10001", "10", kControllerAddress, "10", "11", "moved" };
}

TEST(ChangeJournal, path_followsTheXdgBaseDirectoryRules)
{
    // An absolute state home gets busaddr/changes.log appended, and a trailing slash does not
    // double the separator.
    EXPECT_EQ(ChangeJournalPath("/var/tmp/state", "/home/t"), "/var/tmp/state/busaddr/changes.log");
    EXPECT_EQ(ChangeJournalPath("/var/tmp/state/", "/home/t"), "/var/tmp/state/busaddr/changes.log");
    // Unset, empty or relative: the default under the home folder.
    for (const char* stateHome : { "", "state", "./state" })
        EXPECT_EQ(ChangeJournalPath(stateHome, "/home/t"), "/home/t/.local/state/busaddr/changes.log") << stateHome;
}

TEST(ChangeJournal, linkDescription_namesTheLinkAsTheTechnicianChoseIt)
{
    // TCP selects the converter at host and port. The match is case sensitive, since tcp below is
    // taken as a serial device name. 3 names /dev/ttyS2.
    EXPECT_EQ(LinkDescription("TCP", "192.168.1.200", "1001"), "converter 192.168.1.200:1001");
    EXPECT_EQ(LinkDescription("3", "192.168.1.200", "1001"), "serial /dev/ttyS2");
    EXPECT_EQ(LinkDescription("ttyUSB0", "", ""), "serial /dev/ttyUSB0");
    EXPECT_EQ(LinkDescription("tcp", "", ""), "serial /dev/tcp");
    // A device server is its URL, as the line reads it: never a device in /dev.
    EXPECT_EQ(LinkDescription("rfc2217://192.168.1.20:7000", "192.168.1.200", "1001"), "rfc2217://192.168.1.20:7000");
    // RFC 2217 URLs are normalized: the scheme is lowercased and leading zeros are dropped from a
    // numeric host's parts and from the port. A host name is kept as it is.
    EXPECT_EQ(LinkDescription("RFC2217://010.0.0.5:07000", "", ""), "rfc2217://10.0.0.5:7000");
    EXPECT_EQ(LinkDescription("rfc2217://bus-box.site:7000", "", ""), "rfc2217://bus-box.site:7000");
}

TEST(ChangeJournal, line_isTabSeparatedAndReadsBack)
{
    const ChangeRecord record = sample();
    EXPECT_EQ(FormatChange(record),
        "2025-03-04T14:05:06+03:00\tbusaddr-cli\tconverter 127.0.0.1:10001\t10\tcontroller address\t10\t11\tmoved");
    // Formatting and then parsing gives back an equal record, so the line loses no field.
    EXPECT_EQ(ParseChange(FormatChange(record)), record);
}

// A field from outside (a port name, a message) can neither split a line nor add a field.
TEST(ChangeJournal, controlCharactersInAField_becomeBlanks)
{
    ChangeRecord record = sample();
    record.link = "serial /dev/tty\tX\nforged line";
    const QString line = FormatChange(record);
    EXPECT_FALSE(line.contains('\n'));
    const auto back = ParseChange(line);
    ASSERT_TRUE(back);
    // Tab and newline each become one blank, which keeps both the field count and the single line.
    EXPECT_EQ(back->link, "serial /dev/tty X forged line");
}

TEST(ChangeJournal, malformedLines_areSkipped)
{
    // Empty text, text without tabs, an unreadable time and too few fields all give no record.
    for (const char* line : { "", "just text", "not a time\tb\tc\td\te\tf\tg\th", "2025-03-04T14:05:06\ta\tb" })
        EXPECT_FALSE(ParseChange(line)) << line;
}

TEST(ChangeJournal, append_makesPrivateFoldersAndAddsALineEach)
{
    QTemporaryDir dir;
    // The home folder does not exist, so the path comes only from the absolute state folder inside
    // the temporary directory.
    const QString path = ChangeJournalPath(dir.filePath("state"), "/nonexistent");
    QString error;
    ChangeRecord second = sample();
    second.what = kSensorAddress;
    second.oldAddress = "5";
    second.newAddress = "105";
    second.outcome = "O.Key";

    ASSERT_TRUE(AppendChange(path, sample(), error)) << error.toStdString();
    ASSERT_TRUE(AppendChange(path, second, error)) << error.toStdString();

    std::vector<ChangeRecord> records;
    ASSERT_TRUE(ReadChanges(path, records, error));
    EXPECT_EQ(records, (std::vector<ChangeRecord> { sample(), second }));
    // Both the state folder and busaddr inside it are created with owner-only access, mode 0700.
    for (const QString& folder : { dir.filePath("state"), dir.filePath("state/busaddr") }) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

TEST(ChangeJournal, unwritableJournal_saysWhy)
{
    QTemporaryDir dir;
    // The journal's folder is taken by a file.
    QFile blocker(dir.filePath("busaddr"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // AppendChange returns false, and its error names the path that blocks the folder.
    EXPECT_FALSE(AppendChange(ChangeJournalPath(dir.path(), "/nonexistent"), sample(), error));
    EXPECT_TRUE(error.contains(dir.filePath("busaddr"))) << error.toStdString();
}

TEST(ChangeJournal, missingJournal_readsAsEmpty)
{
    QTemporaryDir dir;
    std::vector<ChangeRecord> records;
    QString error;
    // A journal file that does not exist reads successfully with no records, not as an error.
    EXPECT_TRUE(ReadChanges(dir.filePath("busaddr/changes.log"), records, error));
    EXPECT_TRUE(records.empty());
}

} // namespace
} // namespace busaddr
