/*
 * Gives each bus test a request, a link state, fakes of the serial line and the converter socket,
 * and a list that collects every message the exchange shows. All of these are bound into one
 * ExchangeContext for the code under test.
 */
#pragma once

#include "bus/exchange_context.h"
#include "fake_converter_socket.h"
#include "fake_serial_line.h"
#include "link/link_state.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace busaddr::test {

// The request, an open link over fakes of both devices, and the controller messages shown.
class ExchangeFixture : public ::testing::Test {
protected:
    void ask(std::uint8_t address, std::uint8_t command, const std::string& data)
    {
        request.TargetAddress = address;
        request.CommandCode = command;
        request.RequestData = data;
    }

    std::vector<std::uint8_t> replyData(std::size_t count) const
    {
        // The caller must not ask for more bytes than ReplyBuffer holds.
        return { request.ReplyBuffer.begin(), request.ReplyBuffer.begin() + static_cast<std::ptrdiff_t>(count) };
    }

    RequestState request;
    LinkState link;
    FakeSerialLine line;
    FakeConverterSocket converter;
    QStringList messages;
    // Declared last so that the members it refers to are constructed before it; the lambda appends
    // each shown text to messages.
    ExchangeContext context { request, link, line, converter,
                              [this](const QString& text) { messages << text; } };
};

} // namespace busaddr::test
