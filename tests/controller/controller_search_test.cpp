/*
 * Tests ControllerSearch, which walks the bus with command 01 probes for the window. search()
 * probes upward from the field's address to the first answer and reads that controller's identity
 * with 0405FB; list() probes listStart to listEnd and fills the grid rows. While either runs
 * SearchRunning is set and the view records the loop's start and end in loopActive. view.meanwhile
 * is called at each step of a run, so tests use it to press keys, ask for a stop or throw a socket
 * error; a stop takes effect only after an unanswered probe.
 */
#include "controller/controller_search.h"

#include "fake_controller_view.h"
#include "installation.h"
#include "link/error_sink.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

class Search : public ::testing::Test {
protected:
    test::FakeControllerView view;
    test::Installation installation;
    ControllerSearch search { view };

    void SetUp() override { installation.attach(view.bus); }

    // Keeps the addresses of probe frames only, leaving out identity reads.
    std::vector<std::uint8_t> probed() const
    {
        std::vector<std::uint8_t> addresses;
        for (const auto& frame : view.bus.sent())
            if (frame.command == 1)
                addresses.push_back(frame.address);
        return addresses;
    }
};

TEST_F(Search, closedLinkSaysSoAndStartsNothing)
{
    view.bus.link.setLinkOpen(false);
    // The text depends on the selector: exactly "TCP" gives "Нет соединения", anything else,
    // lowercase "tcp" included, gives "Порт закрыт"; search and list both refuse.
    for (const auto& [selector, text] : std::vector<std::pair<QString, QString>> {
             { "TCP", "Нет соединения" }, { "3", "Порт закрыт" }, { "tcp", "Порт закрыт" } }) {
        view.selector = selector;
        search.search();
        EXPECT_EQ(view.message(), text);
        search.list();
        EXPECT_EQ(view.message(), text);
    }
    EXPECT_FALSE(search.SearchRunning);
    EXPECT_TRUE(view.loopActive.empty());
    EXPECT_TRUE(view.bus.sent().empty());
    // The field keeps its starting value of 10.
    EXPECT_EQ(view.controllerAddress, "10");
}

TEST_F(Search, findsTheNextControllerAndReadsIt)
{
    installation.add({ 0x0A, 0x1B, 0x12, 0x23, 0x00 });
    view.controllerAddress = "11";
    view.identity = { "99", "99", "99", "9999" };

    search.search();

    // The search probes its own starting address 11 first, then 12, which answers and is read.
    EXPECT_EQ(view.bus.sentText(), (std::vector<std::string> { "11 01", "12 01", "12 0405FB" }));
    EXPECT_EQ(view.controllerAddress, "12");
    // The installation's bytes 0A 1B 12 23 00 show as address 12, type 23, the 00 byte, and 0A1B
    // last.
    EXPECT_EQ(view.identity, (std::array<QString, 4> { "12", "23", "00", "0A1B" }));
    EXPECT_EQ(view.type, 0x23);
    EXPECT_EQ(view.message(), " O.Key");
    EXPECT_FALSE(search.SearchRunning);
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));
}

TEST_F(Search, emptyBusFromFEEndsNotFound)
{
    view.controllerAddress = "FE";

    search.search();

    // The search ends at FF without probing 00 again, though it leaves the field showing 00.
    EXPECT_EQ(probed(), (std::vector<std::uint8_t> { 0xFE, 0xFF }));
    EXPECT_EQ(view.message(), "Не найден");
    EXPECT_EQ(view.controllerAddress, "00");
    EXPECT_FALSE(search.SearchRunning);
}

TEST_F(Search, controllerThatDoesNotAnswerTheReadLeavesTheGridEmpty)
{
    // The false argument makes this controller answer the probe but not the identity read.
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 }, false);
    view.identity = { "99", "99", "99", "9999" };

    search.search();

    // The unanswered read empties the grid and leaves type 74, as in a view where nothing has been
    // read.
    EXPECT_EQ(view.identity, (std::array<QString, 4> {}));
    EXPECT_EQ(view.type, 74);
    EXPECT_EQ(view.message(), " O.Key");
}

TEST_F(Search, secondPressStopsAfterTheNextUnansweredProbe)
{
    view.controllerAddress = "40";
    int steps = 0;
    // Both presses arrive on the third step, while 42 is probed; neither starts a new run, so only
    // the original loop ran and the grid keeps its single row.
    view.meanwhile = [&] {
        if (++steps == 3) {
            search.list(); // F3 during a search: a stop, not a list
            search.search();
        }
    };

    search.search();

    EXPECT_EQ(probed(), (std::vector<std::uint8_t> { 0x40, 0x41, 0x42 }));
    EXPECT_EQ(view.controllerAddress, "42");
    EXPECT_EQ(view.message(), "Поиск прерван");
    EXPECT_FALSE(search.SearchRunning);
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false })) << "no loop ran inside the search";
    EXPECT_EQ(view.rows.size(), 1u);
}

TEST_F(Search, stopTakesEffectOnlyAfterAnUnansweredProbe)
{
    installation.add({ 0x0A, 0x1B, 0x41, 0x23, 0x00 });
    view.listStart = "40";
    view.listEnd = "50";
    view.meanwhile = [&] {
        // The stop is asked while 41, which answers, is probed; the list still probes 42 and stops
        // only once that probe goes unanswered.
        if (view.probed == "41")
            search.requestStop();
    };

    search.list();

    EXPECT_EQ(probed(), (std::vector<std::uint8_t> { 0x40, 0x41, 0x42 }));
    EXPECT_EQ(view.message(), "Поиск прерван");
    EXPECT_FALSE(view.probedShown);
    EXPECT_EQ(view.rows[0].first, "41 23 00 0A1B") << "rows found so far stay";
}

TEST_F(Search, listOfTheWholeRangeProbesEveryAddressInOrder)
{
    installation.add({ 0x0A, 0x1B, 0x12, 0x41, 0x00 });
    installation.add({ 0x31, 0x07, 0xFC, 0x21, 0xFF });
    // 30 answers the probe but not the read, so it gets an empty row in the grid.
    installation.add({ 0x01, 0x02, 0x30, 0x28, 0x40 }, false);
    bool shownWhileRunning = false;
    // Records whether the probed address was on show during the run.
    view.meanwhile = [&] { shownWhileRunning = view.probedShown; };

    search.list();

    // With the default range the list probes all 256 addresses, 00 to FF, in order.
    std::vector<std::uint8_t> all(256);
    for (int a = 0; a < 256; ++a)
        all[a] = static_cast<std::uint8_t>(a);
    EXPECT_EQ(probed(), all);
    EXPECT_EQ(view.rows, (std::vector<std::pair<QString, QString>> {
                             { "12 41 00 0A1B", "QD40, Дверь, указЕЕ" },
                             { "", "" },
                             { "FC 21 FF 3107", "?" },
                         }));
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(view.probedShown);
    EXPECT_EQ(view.probed, "FF");
    EXPECT_EQ(view.message(), "");
    EXPECT_FALSE(search.SearchRunning);
    EXPECT_EQ(view.type, 74) << "the list leaves the identity alone";
    EXPECT_EQ(view.identity, (std::array<QString, 4> {}));
}

TEST_F(Search, listRanges)
{
    struct Range {
        QString first, last;
        std::vector<std::uint8_t> probes;
    };
    // A start above the end probes nothing; nothing is attached to these views' buses, so no probe
    // is answered, yet each list replaces the old rows with one empty row and clears the message.
    for (const Range& r : std::vector<Range> { { "10", "10", { 0x10 } }, { "20", "10", {} }, { "FE", "FF", { 0xFE, 0xFF } } }) {
        test::FakeControllerView v;
        ControllerSearch s { v };
        v.listStart = r.first;
        v.listEnd = r.last;
        v.rows = { { "old", "row" }, { "second", "row" } };
        v.bus.messages << "before";

        s.list();

        std::vector<std::uint8_t> addresses;
        for (const auto& frame : v.bus.sent())
            addresses.push_back(frame.address);
        EXPECT_EQ(addresses, r.probes) << r.first.toStdString() << "-" << r.last.toStdString();
        EXPECT_EQ(v.rows, (std::vector<std::pair<QString, QString>> { { "", "" } }));
        EXPECT_EQ(v.message(), "");
        EXPECT_FALSE(s.SearchRunning);
        EXPECT_FALSE(v.probedShown);
    }
}

TEST_F(Search, shorterListShowsOnlyItsOwnRows)
{
    installation.add({ 0x0A, 0x1B, 0x10, 0x23, 0x00 });
    installation.add({ 0x0A, 0x1B, 0x20, 0x04, 0x00 });
    search.list();
    ASSERT_EQ(view.rows.size(), 2u);

    installation.controllers.erase(0x10);
    search.list();

    // The second list replaces the first list's rows rather than overwriting them in place.
    EXPECT_EQ(view.rows, (std::vector<std::pair<QString, QString>> { { "20 04 00 0A1B", "K92 univ" } }));
}

TEST_F(Search, doubleClickTakesTheRowsAddress_andAnEmptyRowLeavesTheField)
{
    view.rows = { { "12 41 00 0A1B", "QD40, Дверь, указЕЕ" }, { "", "" }, { "FC 21 FF 3107", "?" } };
    // A row's leading address becomes the field; the empty row 1 leaves the field as row 2 set it,
    // FC.
    for (const auto& [row, address] : std::vector<std::pair<int, QString>> { { 2, "FC" }, { 1, "FC" }, { 0, "12" } }) {
        view.currentRow = row;
        search.takeListedAddress();
        EXPECT_EQ(view.controllerAddress, address) << row;
    }

    view.rows = { { "", "" } }; // the grid before any list
    // A grid holding only the empty row supplies nothing, so the field keeps 12.
    search.takeListedAddress();
    EXPECT_EQ(view.controllerAddress, "12");
}

TEST_F(Search, itsReadShowsTheControllerFoundAndItsStartForgetsTheOneBefore)
{
    installation.add({ 0x0A, 0x1B, 0x12, 0x23, 0x00 });
    installation.add({ 0x0A, 0x1B, 0x30, 0x04, 0x00 }, false);
    // A controller shown from earlier, 05, is replaced by the one this search reads.
    view.shown = ShownController { 0x05, 0x41 };

    view.controllerAddress = "11";
    search.search();
    EXPECT_EQ(view.shown, (ShownController { 0x12, 0x23 }));

    view.controllerAddress = "2F"; // 30 answers the probe, not the read
    // The search's start forgets the shown controller and 30 gives no read to replace it, so shown
    // ends empty.
    search.search();
    EXPECT_EQ(view.controllerAddress, "30");
    EXPECT_EQ(view.shown, std::nullopt);

    view.controllerAddress = "12";
    search.list();
    EXPECT_EQ(view.shown, std::nullopt) << "the list's reads show nothing";
}

TEST_F(Search, socketErrorInsideTheLoopLeavesItClean)
{
    // A PlatformError thrown while 03 is probed escapes list(); the run must still end with
    // SearchRunning, the loop flag and the probed display all reset.
    view.meanwhile = [&] {
        if (view.probed == "03")
            throw PlatformError("Connection reset by peer");
    };

    EXPECT_THROW(search.list(), PlatformError);

    EXPECT_FALSE(search.SearchRunning);
    EXPECT_FALSE(search.loopActive());
    EXPECT_FALSE(view.probedShown);
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));
}

} // namespace
} // namespace busaddr
