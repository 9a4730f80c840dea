#pragma once

#include "controller/identity.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace busaddr {

struct ExchangeContext;

// Where the controller is after a verified address write.
enum class MoveOutcome {
    Moved,        // acknowledged, it answers at NEW and no longer at ADDR
    NotMoved,     // it still answers at ADDR and not at NEW, or nothing was written
    MovedAckLost, // no acknowledgement, but it answers at NEW and no longer at ADDR
    CannotTell,   // anything else: both silent, both answering, someone else at NEW
};

enum class MoveRefusal {
    None,
    NoAnswer, // nothing answers at ADDR: without its type there is no form to write
    Occupied, // something answers at NEW, a reply cut short or spoilt included
    Unknown,  // the probe of NEW could not find out (the link failed)
    Interrupted,
};

struct MoveResult {
    std::optional<Identity> before;        // read at ADDR first
    std::optional<bool> occupied;          // the probe of NEW; unset when not sent
    MoveRefusal refusal = MoveRefusal::None;
    bool written = false;                  // the write went out
    bool acknowledged = false;
    std::optional<Identity> atNew;         // the verification read at NEW
    bool oldAnswers = false;               // the verification probe of ADDR
    MoveOutcome outcome = MoveOutcome::NotMoved;
    QString linkError;                     // the link layer's reason when the link failed
};

// The same controller: its type and program identifier did not change with its address.
bool SameController(const Identity& before, const Identity& after);

MoveOutcome JudgeMove(bool acknowledged, bool sameAtNew, bool oldAnswers);

// Reads the identity at `from` (its type chooses the form of the write), probes `to` unless
// forced, writes the new address as the window's F4 does, then reads the identity at `to`
// and probes `from`. `stop` is asked once, before the write.
MoveResult MoveController(ExchangeContext& context, std::uint8_t from, std::uint8_t to, bool force,
    const std::function<bool()>& stop = {});

} // namespace busaddr
