// The hex codec and the preparation of the request data from arbitrary field texts, against
// the rules written out apart (reference.h).
//
// Input: a command code, then the text (any bytes, as a field's Latin-1 text arrives).

#include "bus/frame.h"
#include "bus/hex_codec.h"
#include "check.h"
#include "reference.h"

#include <stdexcept>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace busaddr;
    using namespace busaddr::fuzz;
    if (size == 0)
        return 0;
    const std::uint8_t code = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    FUZZ_CHECK(HexToByte(text) == RefHexToByte(text));
    const std::string hex = ByteToHex(code);
    FUZZ_CHECK(hex == RefHex(code) && HexToByte(hex) == code);

    const std::string prepared = PreparedRequestText(text, code);
    FUZZ_CHECK(prepared == RefPrepared(text, code));
    FUZZ_CHECK(prepared.find(' ') == std::string::npos);
    const auto bytes = RequestDataBytes(prepared);
    FUZZ_CHECK(bytes.size() == prepared.size() / 2);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        FUZZ_CHECK(bytes[k] == RefHexToByte(std::string_view(prepared).substr(2 * k, 2)));

    RequestState request;
    request.TargetAddress = static_cast<std::uint8_t>(size);
    request.CommandCode = code;
    request.RequestData = text;
    FUZZ_CHECK(RequestDataCount(request) == bytes.size());
    const RefFrame ref = RefBuildFrame(request.TargetAddress, code, text);
    try {
        const Frame frame = PrepareFrame(request);
        FUZZ_CHECK(ref.dataCount <= MaxRequestDataBytes);
        FUZZ_CHECK(frame.bytes() == ref.bytes);
        FUZZ_CHECK(frame.checksum == ref.checksum && frame.replyDataCount == ref.replyDataCount);
        FUZZ_CHECK(request.RequestData == prepared); // kept as it went out
        // Preparing twice changes nothing more.
        FUZZ_CHECK(PreparedRequestText(request.RequestData, code) == request.RequestData);
    } catch (const std::length_error&) {
        FUZZ_CHECK(ref.dataCount > MaxRequestDataBytes);
    }
    return 0;
}
