/*
 * Runs the search and list loops over the bus. Both pass through start, which refuses a closed
 * link and turns a second key press into a stop request, and both hold a LoopRun guard that marks
 * the window busy and clears the shared SearchRunning flag however the loop ends. Each step calls
 * processMessages, so a key handled there can clear SearchRunning; the loops read it only after an
 * unanswered probe.
 */
#include "controller_search.h"

#include "bus/hex_field.h"
#include "controller/controller_steps.h"
#include "controller/controller_type_names.h"
#include "controller/controller_view.h"
#include "controller/identity_read.h"
#include "link/link_state.h"

#include <chrono>
#include <thread>

namespace busaddr {

namespace {

const QString kNoConnection = QStringLiteral("Нет соединения");
const QString kPortClosed = QStringLiteral("Порт закрыт");
const QString kFound = QStringLiteral(" O.Key");
const QString kStopped = QStringLiteral("Поиск прерван");
const QString kNotFound = QStringLiteral("Не найден");
const QString kUnnamed = QStringLiteral("?");

// Each unanswered probe costs at least this pause before the stop flag is read.
constexpr auto kPauseAfterSilence = std::chrono::milliseconds(1);

// Marks the window busy for a loop's run and leaves it clean however the loop ends,
// a socket error included.
class LoopRun {
public:
    LoopRun(ControllerView& view, bool& active, bool& running, bool listing)
        : m_view(view), m_active(active), m_running(running), m_listing(listing)
    {
        m_active = true;
        m_view.setControllerLoopActive(true);
    }
    // Runs on every exit path, an exception included: the flag is cleared, the probed-address
    // field is hidden only for the list, and the window leaves its busy state.
    ~LoopRun()
    {
        m_running = false;
        if (m_listing)
            m_view.setProbedAddressShown(false);
        m_active = false;
        m_view.setControllerLoopActive(false);
    }
    LoopRun(const LoopRun&) = delete;
    LoopRun& operator=(const LoopRun&) = delete;

private:
    ControllerView& m_view;
    bool& m_active;
    bool& m_running;
    bool m_listing;
};

} // namespace

bool ControllerSearch::start()
{
    // With the link closed, the message depends on the TCP choice in the selector.
    if (!m_view.exchangeContext().link.linkOpen()) {
        m_view.setControllerMessage(m_view.selectorText() == LinkState::kTcpChoice ? kNoConnection : kPortClosed);
        return false;
    }
    // A press that arrives through processMessages while a loop runs lands here and only asks that
    // loop to stop.
    if (m_loopActive) {
        requestStop();
        return false;
    }
    SearchRunning = true;
    return true;
}

bool ControllerSearch::stopRequested()
{
    std::this_thread::sleep_for(kPauseAfterSilence);
    return !SearchRunning;
}

void ControllerSearch::search()
{
    if (!start())
        return;
    LoopRun run(m_view, m_loopActive, SearchRunning, false);

    // The grid and the shown controller are emptied first, so a stale identity is not taken for
    // the search's result.
    for (int column = 0; column < 4; ++column)
        m_view.setIdentityCell(column, QString());
    m_view.setShownController(std::nullopt);
    // The search starts at the address in meAdrK, not at 00.
    auto address = HexFieldToByte(m_view.controllerAddressText());
    for (;;) {
        m_view.setControllerAddressText(HexFieldText(address));
        m_view.processMessages();
        ExchangeContext context = m_view.exchangeContext();
        if (ProbeController(context, address)) {
            ShowControllerIdentity(m_view);
            m_view.setControllerMessage(kFound);
            return;
        }
        // A stop is noticed only after an address that stayed silent.
        if (stopRequested()) {
            m_view.setControllerMessage(kStopped);
            return;
        }
        // FF is tested before the increment, so the search ends there instead of wrapping round to
        // 00; meAdrK is then reset to 00.
        if (address == 0xFF) {
            m_view.setControllerMessage(kNotFound);
            m_view.setControllerAddressText(QStringLiteral("00"));
            return;
        }
        ++address;
    }
}

void ControllerSearch::list()
{
    if (!start())
        return;
    LoopRun run(m_view, m_loopActive, SearchRunning, true);

    m_view.clearList();
    m_view.setProbedAddressShown(true);
    int row = 0;
    // int bounds let the loop reach FF without wrapping; a start above the end probes nothing and
    // just clears the message.
    const int first = HexFieldToByte(m_view.listStartText());
    const int last = HexFieldToByte(m_view.listEndText());
    for (int address = first; address <= last; ++address) {
        const auto a = static_cast<std::uint8_t>(address);
        m_view.setProbedAddress(HexFieldText(a));
        m_view.processMessages();
        ExchangeContext context = m_view.exchangeContext();
        if (ProbeController(context, a)) {
            // A controller that answers the probe but not the read keeps its row, empty.
            if (const auto identity = ReadIdentity(context, a))
                m_view.setListRow(row, identity->listText(),
                    HasControllerTypeName(identity->type) ? ControllerTypeName(identity->type) : kUnnamed);
            else
                m_view.setListRow(row, QString(), QString());
            // Only answering addresses take rows, so row numbers are not addresses; the loop skips
            // the stop check for them.
            ++row;
            continue;
        }
        if (stopRequested()) {
            m_view.setControllerMessage(kStopped);
            return;
        }
    }
    m_view.setControllerMessage(QString());
}

void ControllerSearch::takeListedAddress()
{
    // An empty row names no address: emptying the field would send the next request to 00.
    const QString address = m_view.currentListIdentity().left(2);
    // Only a two-character prefix is taken; an empty row gives a shorter one and is ignored.
    if (address.size() == 2)
        m_view.setControllerAddressText(address);
}

} // namespace busaddr
