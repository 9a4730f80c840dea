#pragma once

#include <QCoreApplication>

namespace busaddr {

// The context of the command-line front end's messages: English in the source, other
// languages from busaddr-cli_<language>.qm as the locale chooses.
class CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};

} // namespace busaddr
