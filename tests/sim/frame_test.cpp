/*
 * Feeds bytes with their ninth bit into bussim::FrameAssembler and checks how it cuts them. A byte
 * with the ninth bit set starts a frame, the length byte after the address says how many bytes
 * follow, and anything that cannot become a frame goes to onDrop. cut collects both callbacks'
 * output for one run of bytes, and the table cases compare it. Two plain tests cover checksumOk
 * and viewFrame.
 */
#include "sim/frame.h"

#include <gtest/gtest.h>

using bussim::Bytes;
using bussim::FrameAssembler;

namespace {

struct NinthBitByte {
    std::uint8_t byte;
    bool ninth;
};

struct Cut {
    std::vector<Bytes> frames;
    std::vector<Bytes> drops;
};

// Each call builds a fresh assembler, so no state carries over between cases; the callbacks hold
// result by reference, and result outlives the assembler.
Cut cut(const std::vector<NinthBitByte>& wire)
{
    Cut result;
    FrameAssembler assembler;
    assembler.onFrame = [&](const Bytes& f) { result.frames.push_back(f); };
    assembler.onDrop = [&](const Bytes& b, std::string_view) { result.drops.push_back(b); };
    for (const NinthBitByte& b : wire)
        assembler.feed(b.byte, b.ninth);
    return result;
}

struct CutCase {
    const char* name;
    std::vector<NinthBitByte> wire;
    std::vector<Bytes> frames;
    std::vector<Bytes> drops;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}


class BussimFrameCut : public testing::TestWithParam<CutCase> {};

TEST_P(BussimFrameCut, framesStartAtTheNinthBitAndEndByTheLength)
{
    const Cut got = cut(GetParam().wire);
    EXPECT_EQ(got.frames, GetParam().frames);
    EXPECT_EQ(got.drops, GetParam().drops);
}

// The length byte counts the bytes after it, command and check included: 02 in a probe covers 01
// and 13. With length 01 no frame starts, so 10 01 is dropped together, and the 01 after it,
// having no address, is dropped on its own.
INSTANTIATE_TEST_SUITE_P(
    Wire, BussimFrameCut,
    testing::Values(
        CutCase{"probe", {{0x10, true}, {0x02, false}, {0x01, false}, {0x13, false}}, {{0x10, 0x02, 0x01, 0x13}}, {}},
        CutCase{"identityRead",
                {{0x10, true}, {0x04, false}, {0x04, false}, {0x05, false}, {0xFB, false}, {0xEE, false}},
                {{0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE}},
                {}},
        CutCase{"addressByteRestartsAFrame",
                {{0x10, true}, {0x04, false}, {0x04, false}, {0x12, true}, {0x02, false}, {0x01, false}, {0x11, false}},
                {{0x12, 0x02, 0x01, 0x11}},
                {{0x10, 0x04, 0x04}}},
        CutCase{"bytesWithoutAddressAreNoFrame",
                {{0x10, false}, {0x02, false}, {0x01, false}, {0x13, false}},
                {},
                {{0x10}, {0x02}, {0x01}, {0x13}}},
        CutCase{"lengthBelowTwo", {{0x10, true}, {0x01, false}, {0x01, false}}, {}, {{0x10, 0x01}, {0x01}}},
        CutCase{"checksumFFIsAByteLikeAnyOther",
                {{0xFC, true}, {0x02, false}, {0x01, false}, {0xFF, false}},
                {{0xFC, 0x02, 0x01, 0xFF}},
                {}},
        CutCase{"twoFramesBackToBack",
                {{0x10, true}, {0x02, false}, {0x01, false}, {0x13, false},
                 {0x12, true}, {0x02, false}, {0x01, false}, {0x11, false}},
                {{0x10, 0x02, 0x01, 0x13}, {0x12, 0x02, 0x01, 0x11}},
                {}}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(BussimFrame, checksumIsTheXorOfAllBytes)
{
    // 10^02^01^13 is 0, so the frame passes; with 14 in place of 13 the XOR is 07 and it fails.
    EXPECT_TRUE(bussim::checksumOk({0x10, 0x02, 0x01, 0x13}));
    EXPECT_TRUE(bussim::checksumOk({0x10, 0x04, 0x05, 0xFD, 0x12, 0xFE}));
    EXPECT_FALSE(bussim::checksumOk({0x10, 0x02, 0x01, 0x14}));
}

TEST(BussimFrame, viewSplitsCommandDataAndCheck)
{
    // The length byte 05 has no field in the view; data is what lies between the command and the
    // check.
    const bussim::FrameView v = bussim::viewFrame({0x10, 0x05, 0x05, 0xFD, 0x00, 0x12, 0xFF});
    EXPECT_EQ(v.address, 0x10);
    EXPECT_EQ(v.command, 0x05);
    EXPECT_EQ(v.data, (Bytes{0xFD, 0x00, 0x12}));
    EXPECT_EQ(v.check, 0xFF);
}

}  // namespace
