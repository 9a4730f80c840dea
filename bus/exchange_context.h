#pragma once

#include "bus/request.h"

#include <QString>

#include <functional>

namespace busaddr {

class ConverterSocket;
class LinkState;
class SerialLine;

// What one exchange works on: the request, the link and its two devices, and the
// controller message field.
struct ExchangeContext {
    RequestState& request;
    LinkState& link;
    SerialLine& serial;
    ConverterSocket& converter;
    std::function<void(const QString&)> showControllerMessage; // edMessK

    void show(const QString& text) const
    {
        if (showControllerMessage)
            showControllerMessage(text);
    }
};

// The same context, whose controller messages are also kept in `shown`.
inline ExchangeContext Recording(const ExchangeContext& context, QString& shown)
{
    ExchangeContext recording = context;
    recording.showControllerMessage = [&shown, show = context.showControllerMessage](const QString& text) {
        shown = text;
        if (show)
            show(text);
    };
    return recording;
}

} // namespace busaddr
