/*
 * Drives the shared window operations with plain fields: each button method hands its operation to
 * run, which turns a PlatformError into a message for the error sink. The view callbacks read and
 * write the Fields members that the window's controls would hold.
 */
#include "headless_session.h"

#include "bus/exchange.h"
#include "controller/address_change.h"
#include "controller/identity_read.h"
#include "link/error_sink.h"
#include "sensor/sensor_find_write.h"
#include "sensor/sensor_query.h"
#include "sensor/sensor_results.h"
#include "sensor/sensor_survey.h"
#include "sensor/sensor_write.h"

#include <QCoreApplication>

namespace busaddr {

// link is declared before m_linkManager, so it is already constructed when the manager receives it
// here.
HeadlessSession::HeadlessSession(ErrorSink& errors, QObject* parent)
    : QObject(parent)
    , m_errors(errors)
    , m_linkManager(link, *this, errors)
{
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::run(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const PlatformError& error) {
        // Only PlatformError is caught; any other exception leaves the method.
        m_errors.showError(error.message());
    }
}

void HeadlessSession::choosePort(const QString& selector)
{
    // The selector is stored first because the link manager reads it back through selectorText.
    fields.selector = selector;
    run([this] { m_linkManager.selectorChanged(); });
}

bool HeadlessSession::portButton()
{
    run([this] { m_linkManager.portButton(); });
    // Reports the link state after the button, also when the operation ended in an error.
    return link.linkOpen();
}

void HeadlessSession::identityRead() { run([this] { ShowControllerIdentity(*this); }); }
void HeadlessSession::search() { run([this] { m_search.search(); }); }
void HeadlessSession::list() { run([this] { m_search.list(); }); }
void HeadlessSession::writeControllerAddress() { run([this] { WriteNewControllerAddress(*this); }); }
void HeadlessSession::surveySensors() { run([this] { SurveySensors(*this); }); }
void HeadlessSession::writeSensor() { run([this] { WriteSensor(*this, m_errors); }); }
void HeadlessSession::findAndWriteSensor() { run([this] { FindAndWriteSensor(*this, m_errors); }); }
void HeadlessSession::querySensor() { run([this] { QuerySensor(*this, m_errors); }); }

void HeadlessSession::identityShown(std::uint8_t address) { ForgetOtherControllersResults(*this, address); }

void HeadlessSession::shownControllerMoved(std::uint8_t from, std::uint8_t to)
{
    MoveControllerResults(*this, from, to);
}

void HeadlessSession::setListRow(int row, const QString& identity, const QString& name)
{
    // The list grows to hold the row: row 3 on a one-row list resizes it to four, leaving rows 1
    // and 2 empty.
    if (fields.list.size() < static_cast<std::size_t>(row) + 1)
        fields.list.resize(row + 1);
    fields.list[row] = { identity, name };
}

void HeadlessSession::processMessages()
{
    QCoreApplication::processEvents();
    // The meanwhile hook runs after the pending events, once per call.
    if (meanwhile)
        meanwhile();
}

ExchangeContext HeadlessSession::exchangeContext()
{
    // Exchange messages go to controllerMessage, the field standing for edMessK.
    return { request, link, m_linkManager.serialLine(), m_linkManager.tcp(),
        [this](const QString& text) { fields.controllerMessage = text; } };
}

} // namespace busaddr
